// Changing a card in place: a field that Corvalin's side wins is written into the
// property that carries it, and every other line of the card (a photo, e-mail, unknown
// properties, the other numbers, the line ends and folding) stays byte for byte. What a
// sync writes into a folder of cards that other programs also keep.
#pragma once

#include <string>
#include <string_view>

#include "contacts/records.h"
#include "exchange/syncmerge.h"

namespace corvalin {

// What a card file holds, read without converting it: the cards in it (a vdir holds
// one a file) and the first card's UID, empty when it has none.
struct CardOutline {
  int cards = 0;
  std::string uid;
};
CardOutline outlineOf(std::string_view text);

// The card with the properties of `fields` set from `record`: N and FN for the name,
// ORG, the components of the first ADR, the card's own number (the preferred TEL, else
// the first), NOTE from the remark lines that the card's other properties do not give,
// and Corvalin's X- properties. A property left with no value is removed; one the card
// lacks is added before END:VCARD.
std::string editCard(std::string_view card, const ContactRecord& record, const FieldSet& fields);

// The card with a UID line after its VERSION (after BEGIN when it has none).
std::string cardWithUid(std::string_view card, std::string_view uid);

// The card as an import stores it (the first card of the text; blank when none).
ContactRecord cardRecord(std::string_view card);

}  // namespace corvalin
