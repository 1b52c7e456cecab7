#pragma once

#include "questions/exchange_kind.hpp"

#include <cstdint>
#include <string_view>

// What the game asks at each of its reads, for a front end that offers the answers: the one
// list of the game's questions, below every layer that asks one (a hero's creation asks for
// Streinght and Agility, the arena for the rest), so that each layer names its own reads.
enum class QuestionKind {
    mainMenu,
    fightMenu,
    slotToChange,
    race,
    heroClass,
    streinght,
    agility,
    firstHero,
    secondHero,
    bonus
};

constexpr std::string_view nameOf(QuestionKind kind) {
    switch (kind) {
    case QuestionKind::mainMenu:
        return "mainMenu";
    case QuestionKind::fightMenu:
        return "fightMenu";
    case QuestionKind::slotToChange:
        return "slotToChange";
    case QuestionKind::race:
        return "race";
    case QuestionKind::heroClass:
        return "class";
    case QuestionKind::streinght:
        return "streinght";
    case QuestionKind::agility:
        return "agility";
    case QuestionKind::firstHero:
        return "firstHero";
    case QuestionKind::secondHero:
        return "secondHero";
    case QuestionKind::bonus:
        break;
    }
    return "bonus";
}

// One read's question. A bonus names the slot number (1-based) of the hero whose bonus it is
// and the exchange; for any other question those two mean nothing.
struct Question {
    QuestionKind kind;
    std::int32_t slot = 0;
    ExchangeKind exchange = ExchangeKind::direct;
};

// An answer a front end may offer, in the game's own words: the number to type and what the
// game calls it.
struct Answer {
    std::int32_t answer;
    std::string_view text;
};

// Told of each question just before its prompt is written, and again when the same read
// starts over (a word typed, an answer out of range), so that a read that waits has always
// been named last. GameEvents is one; a hero's creation needs only this part of it.
class QuestionEvents {
public:
    virtual ~QuestionEvents() = default;
    virtual void asked(const Question& /*question*/) {}
};

// A read's `ask` (see Console::readNumber) that tells the question to events, when there are
// any: nobody listening costs a test of a pointer at each prompt.
inline auto askOf(QuestionEvents* events, Question question) {
    return [events, question] {
        if (events != nullptr) [[unlikely]] {
            events->asked(question);
        }
    };
}
