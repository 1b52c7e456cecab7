// A name or a sentence begun with a capital letter: the game's names ("direct", "slot 2 Elf
// Wizard") as a sentence's first words.
export const capitalized = (text) => `${text.charAt(0).toUpperCase()}${text.slice(1)}`;
