/*
 * Turns the first word of a ticket line into a keyword and tells which keywords are withheld from
 * the tickets written for links. ReadTicketFrom uses both answers: the keyword picks the field a
 * value fills, and a line not withheld is kept in passedOn.
 */
#include "pelk/ticket_keyword.h"

#include <string_view>

#include "fidoutil/text.h"

namespace pelk {
namespace {

// The name must be in capitals, since KeywordOf compares it with the upper-cased word, and no
// longer than kMaxTicketKeyword (15), since the reader cuts words to that; RECEIPTREQUEST has 14.
struct KnownKeyword {
  std::string_view upperName;
  TicketKeyword keyword;
};

constexpr KnownKeyword kKnownKeywords[] = {
    {"AREA", TicketKeyword::kArea},
    {"AREADESC", TicketKeyword::kAreaDesc},
    {"ORIGIN", TicketKeyword::kOrigin},
    {"FROM", TicketKeyword::kFrom},
    {"TO", TicketKeyword::kTo},
    {"FILE", TicketKeyword::kFile},
    {"LFILE", TicketKeyword::kLongName},
    {"FULLNAME", TicketKeyword::kLongName},
    {"REPLACES", TicketKeyword::kReplaces},
    {"MAGIC", TicketKeyword::kMagic},
    {"DESC", TicketKeyword::kDesc},
    {"LDESC", TicketKeyword::kLongDesc},
    {"SIZE", TicketKeyword::kSize},
    {"DATE", TicketKeyword::kDate},
    {"RELEASE", TicketKeyword::kRelease},
    {"AUTHOR", TicketKeyword::kAuthor},
    {"SOURCE", TicketKeyword::kSource},
    {"APP", TicketKeyword::kApp},
    {"CRC", TicketKeyword::kCrc},
    {"CREATED", TicketKeyword::kCreated},
    {"VIA", TicketKeyword::kVia},
    {"PATH", TicketKeyword::kPath},
    {"SEENBY", TicketKeyword::kSeenby},
    {"PW", TicketKeyword::kPw},
    {"PGP", TicketKeyword::kPgp},
    {"RECEIPTREQUEST", TicketKeyword::kReceiptRequest},
};

TicketKeyword ByFirstLetter(const std::string& word) {
  switch (fido::UpperChar(word[0])) {
    case 'A': return TicketKeyword::kArea;
    case 'C': return TicketKeyword::kCrc;
    case 'D': return TicketKeyword::kDesc;
    case 'F': return TicketKeyword::kFile;
    case 'L': return TicketKeyword::kLongDesc;
    case 'R': return TicketKeyword::kReplaces;
    // S alone is not enough: "Seen" is read as Seenby, but "Siz" stays unknown and its line is
    // passed on.
    case 'S':
      if (word.size() > 1 && fido::UpperChar(word[1]) == 'E') return TicketKeyword::kSeenby;
      return TicketKeyword::kUnknown;
    default: return TicketKeyword::kUnknown;
  }
}

}  // namespace

TicketKeyword KeywordOf(const std::string& word) {
  if (word.empty()) return TicketKeyword::kUnknown;
  const std::string upper = fido::UpperText(word);
  // Whole words go first, because the first letter alone would read Areadesc as Area, Date as Desc
  // and Created as Crc, overwriting those fields.
  for (const KnownKeyword& known : kKnownKeywords) {
    if (known.upperName == upper) return known.keyword;
  }
  return ByFirstLetter(word);
}

bool RewrittenForLinks(TicketKeyword keyword) {
  switch (keyword) {
    case TicketKeyword::kArea:
    case TicketKeyword::kOrigin:
    case TicketKeyword::kFile:
    case TicketKeyword::kReplaces:
    case TicketKeyword::kDesc:
    case TicketKeyword::kLongDesc:
    case TicketKeyword::kCrc:
    case TicketKeyword::kCreated:
    case TicketKeyword::kPath:
    case TicketKeyword::kSeenby:
    case TicketKeyword::kFrom:
    case TicketKeyword::kTo:
    case TicketKeyword::kPw:
    case TicketKeyword::kReceiptRequest:
      return true;
    // Unknown words and keywords not listed above, such as a newly added one, end here and are
    // passed on. A word matched by its first letter is withheld like the real keyword: "Foo"
    // counts as File.
    default:
      return false;
  }
}

}  // namespace pelk
