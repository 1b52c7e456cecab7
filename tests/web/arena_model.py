"""What a session of typed lines does to the arena, worked out from the game's rules in a few
plain lines of Python: the slots, the last fight (as it stands, or as it ended: the Health it
left, the turn played last; or the pair refused) and its strikes, and the question asked, at
each point where the game waits for a line, and every fight of the game. The tests hold this
against the game's own transcripts (its prompts, and its Health reports, winners, refusals
and listings, in order) before they hold the page against it.

Covers sessions of whole numbers (a word drops the rest of its line, as in the game); a number
glued to other text is not modelled."""

import copy
import re

RACES = ["Human", "Elf", "Ogre"]
CLASSES = ["Warior", "Murderer", "Wizard"]
# By class: weapon name and bonus. By race: additions to streinght, agility, magic, health.
WEAPONS = {"Warior": ("Wong Sword", 5), "Murderer": ("Kama", 3), "Wizard": ("Kama", 1)}
RACE_ADDS = {"Human": (0, 0, 0, 0), "Elf": (0, 1, 1, 0), "Ogre": (3, 0, 0, 10)}
ARMOR = {("Human", "Warior"): 5, ("Human", "Murderer"): 3, ("Human", "Wizard"): 2,
         ("Elf", "Warior"): 4, ("Elf", "Murderer"): 2, ("Elf", "Wizard"): 1}
CODE = {"Warior": 3, "Murderer": 2, "Wizard": 1}


class Unsupported(Exception):
    pass


class EndOfInput(Exception):
    """The input ended: the game ends at once, wherever it reads."""


class Exited(Exception):
    pass


def wrap(n: int) -> int:
    return (n + 2**31) % 2**32 - 2**31


class Model:
    def __init__(self, lines: list):
        # (line index, token) for each whole number typed; words drop the rest of the line.
        self.tokens = []
        for index, line in enumerate(lines):
            for token in line.split():
                if re.fullmatch(r"[+-]?\d+", token) and -2**31 <= int(token) < 2**31:
                    self.tokens.append((index, int(token)))
                elif re.match(r"[+-]?\d", token):
                    raise Unsupported(f"token {token!r}")
                else:
                    break
        self.lines = len(lines)
        self.slots = [None] * 10
        self.fight = None
        self.log = []
        # The last fight's heroes as they began it ("Human Warior"), and every fight asked for:
        # {first, second, kinds (None when refused), winner, refused, turn}.
        self.kinds = None
        self.fights = []
        # waits[i]: the state when the game first waits for line i (None: it never does), and
        # questions[i] the question it then waits on: {kind}, for a bonus {kind, slot, exchange}.
        self.waits = [None] * (self.lines + 1)
        self.questions = [None] * (self.lines + 1)
        # building[i]: the race and class of the hero being built at wait i, if any.
        self.building = [None] * (self.lines + 1)
        self.built = None
        # The question of every read, in order, the one the input ended at too.
        self.reads = []
        self.next_wait = 0
        # What the transcript must show, in order (see transcript_facts).
        self.facts = []

    def state(self) -> dict:
        return copy.deepcopy({"slots": self.slots, "fight": self.fight, "log": self.log})

    def read(self, kind: str, **fields):
        """The next number, the answer to the question kind; before it, the game waits for
        every line not typed yet up to the number's own."""
        self.reads.append({"kind": kind, **fields})
        upto = self.tokens[0][0] if self.tokens else self.lines
        while self.next_wait <= upto:
            self.waits[self.next_wait] = self.state()
            self.questions[self.next_wait] = {"kind": kind, **fields}
            self.building[self.next_wait] = self.built
            self.next_wait += 1
        if not self.tokens:
            raise EndOfInput
        return self.tokens.pop(0)[1]

    def choice(self, kind: str, low: int, high: int) -> int:
        while True:
            n = self.read(kind)
            if low <= n <= high:
                return n

    def run(self) -> "Model":
        try:
            while True:
                choise = self.choice("mainMenu", 1, 4)
                if choise in (1, 2):
                    self.create_hero(choise)
                elif choise == 3:
                    choise3 = self.choice("fightMenu", 1, 3)
                    if choise3 == 1:
                        self.listing()
                    elif choise3 == 2:
                        a = self.read("firstHero")
                        b = self.read("secondHero")
                        winner = self.run_fight(a, b)
                        self.facts.append(("winner", winner))
                else:
                    raise Exited
        except (EndOfInput, Exited):
            pass
        return self

    def create_hero(self, choice: int) -> None:
        if choice == 1:
            empty = [n for n in range(1, 11) if self.slots[n - 1] is None]
            if not empty:
                self.facts.append(("full",))
                return
            slot = empty[0]
        else:
            slot = self.read("slotToChange")
            while not 1 <= slot <= 10:
                slot = self.read("slotToChange")
        race = RACES[self.choice("race", 1, 3) - 1]
        hero_class = CLASSES[self.choice("class", 1, 3) - 1]
        if (race, hero_class) == ("Ogre", "Wizard"):
            self.facts.append(("no such hero",))
            return
        self.built = (race, hero_class)
        s, a = self.read("streinght"), self.read("agility")
        self.built = None
        name, bonus = WEAPONS[hero_class]
        ds, da, dm, dh = RACE_ADDS[race]
        self.slots[slot - 1] = {
            "race": race, "class": hero_class, "streinght": wrap(s + ds), "agility": wrap(a + da),
            "magic": wrap(20 - s - a + dm), "health": 50 + dh, "armor": ARMOR.get((race, hero_class), 0),
            "weapon": {"name": name, "bonus": bonus + (1 if race == "Human" else 0)}}

    def listing(self) -> None:
        for n, h in enumerate(self.slots, 1):
            self.facts.append(("slot", n, None if h is None else (
                h["streinght"], h["agility"], h["magic"], h["health"], h["weapon"]["name"],
                h["weapon"]["bonus"], h["armor"])))

    def run_fight(self, a: int, b: int) -> int:
        heroes = [self.slots[n - 1] if 1 <= n <= 10 else None for n in (a, b)]
        if a == b or any(h is None or h["health"] <= 0 for h in heroes):
            self.facts.append(("refused",))
            self.fight = {"first": a, "second": b, "winner": 0, "refused": True, "health": None,
                          "turn": 0}
            self.log = []
            self.kinds = None
            self.fights.append({"first": a, "second": b, "kinds": None, "winner": 0,
                                "refused": True, "turn": 0})
            return 0
        self.kinds = [f"{h['race']} {h['class']}" for h in heroes]
        self.fight = {"first": a, "second": b, "winner": None, "refused": False,
                      "health": [h["health"] for h in heroes], "turn": 0}
        self.log = []
        # The game's record of this fight is the last fight's, kept up to date.
        record = {"first": a, "second": b, "kinds": self.kinds, "winner": None,
                  "refused": False, "turn": 0}
        self.fights.append(record)
        winner = 0
        for turn in range(1, 11):
            self.fight["turn"] = record["turn"] = turn
            for n, h in zip((a, b), heroes):
                self.facts.append(("health", n, h["health"]))
            for exchange in ("direct", "special", "magic"):
                self.exchange(exchange, (a, b), heroes)
                if heroes[0]["health"] <= 0:
                    winner = b
                elif heroes[1]["health"] <= 0:
                    winner = a
                if winner:
                    break
            if winner:
                break
        self.fight["winner"] = record["winner"] = winner
        for h in heroes:
            h["health"] = 60 if h["armor"] == 0 else 50
        return winner

    def exchange(self, exchange: str, numbers: tuple, heroes: list) -> None:
        asked = {"direct": 3, "special": 2, "magic": 1}[exchange]
        bonuses = []
        for n, h in zip(numbers, heroes):
            code = CODE[h["class"]]
            if code == asked:
                answer = self.read("bonus", slot=n, exchange=exchange)
                bonuses.append((4, 0) if answer == 4 else (0, 4))
            elif exchange == "direct" and code == 2:
                bonuses.append((-1, 1))
            elif exchange == "special" and code != 2:
                bonuses.append((-2, 2))
            elif exchange == "magic" and code == 2:
                bonuses.append((0, 1))
            else:
                bonuses.append((0, 0))
        for i, j in ((0, 1), (1, 0)):
            striker, struck = heroes[i], heroes[j]
            code = CODE[striker["class"]]
            if (exchange == "direct" and code == 1) or (exchange == "magic" and code != 1):
                continue
            if exchange == "direct":
                attack = wrap(striker["streinght"] + striker["weapon"]["bonus"])
                defence = wrap(struck["streinght"] + struck["armor"])
            elif exchange == "special":
                attack = wrap(striker["agility"] + striker["weapon"]["bonus"])
                defence = wrap(struck["agility"] + struck["armor"])
            else:
                attack, defence = striker["magic"], struck["magic"]
            damage = wrap(attack + bonuses[i][0] - bonuses[j][1] - defence)
            damage = damage if damage > 0 else 0
            struck["health"] = wrap(struck["health"] - damage)
            self.fight["health"][j] = struck["health"]
            self.log.append({"type": "strike", "exchange": exchange, "striker": numbers[i],
                             "struck": numbers[j], "attack": attack, "attackBonus": bonuses[i][0],
                             "defence": defence, "defenceBonus": bonuses[j][1], "damage": damage,
                             "health": struck["health"]})


FACTS = re.compile(
    r"Player (\d+) Health is= (-?\d+)\n"
    r"|Hero (-?\d+) is the winner\n|(There is no winner)\n"
    r"|(You have chosen incorect Heroes)\n|(This Hero doesn't exist,try again)\n"
    r"|(The Arena is full)\n"
    r"|(\d+) Hero on the arena is: \n(?:(missing)|"
    r" Streinght : (-?\d+)\n Agility : (-?\d+)\n Magic : (-?\d+)\n Health : (-?\d+)\n"
    r" Weapon : (.*) \+(-?\d+)\n Armor : Plate \+(-?\d+)\n)")


def transcript_facts(text: str) -> list:
    """The transcript's Health reports, winners, refusals and listings, in order, as the
    model writes them down."""
    facts = []
    for m in FACTS.finditer(text):
        g = m.groups()
        if g[0]:
            facts.append(("health", int(g[0]), int(g[1])))
        elif g[2]:
            facts.append(("winner", int(g[2])))
        elif g[3]:
            facts.append(("winner", 0))
        elif g[4]:
            facts.append(("refused",))
        elif g[5]:
            facts.append(("no such hero",))
        elif g[6]:
            facts.append(("full",))
        elif g[8]:
            facts.append(("slot", int(g[7]), None))
        else:
            facts.append(("slot", int(g[7]), tuple(int(x) for x in g[9:13]) + (g[13],)
                          + tuple(int(x) for x in g[14:16])))
    return facts


# The prompts of the transcript, each naming its question; a menu's "action:" the latest menu.
PROMPTS = re.compile(
    r"(4\.Exit\n)|(3\.Back\n)|(3\.Ogre: .*\n)|(3\.Wizard:.*\n)|(action:)"
    # The listing's lines open with a blank.
    r"|(Wich Hero you want to change/create\(for 1 to 10\):)|(?<!\n )(Streinght : )"
    r"|(?<!\n )(Agility : )"
    r"|(Hero number1:)|(Hero number2:)"
    r"|Choose The bonus for (-?\d+) (Warior|Murderer|Magic) \+ 4 Attack or Defence "
    r"\(4 for Atack , else Defence\) :")
MENUS = ["mainMenu", "fightMenu", "race", "class"]
PROMPTED = ["slotToChange", "streinght", "agility", "firstHero", "secondHero"]
BONUS_EXCHANGES = {"Warior": "direct", "Murderer": "special", "Magic": "magic"}


def transcript_questions(text: str) -> list:
    """The question of each prompt in the transcript, in order."""
    questions, menu = [], None
    for m in PROMPTS.finditer(text):
        g = m.groups()
        if any(g[:4]):
            menu = MENUS[next(i for i in range(4) if g[i])]
        elif g[4]:
            questions.append({"kind": menu})
        elif g[10]:
            questions.append({"kind": "bonus", "slot": int(g[10]),
                              "exchange": BONUS_EXCHANGES[g[11]]})
        else:
            questions.append({"kind": PROMPTED[next(i for i in range(5) if g[5 + i])]})
    return questions


def without_repeats(questions: list) -> list:
    """A question asked again at once counts once: the game asks again after a word, which
    the model does not see, and asks a slot number again with no prompt."""
    return [q for i, q in enumerate(questions) if i == 0 or q != questions[i - 1]]
