// What the keyword of a ticket line means. Today's processors write the keywords of FSC-0087
// (and Lfile, the long name), which are known by the whole word in any case; any other word is
// read by its first letter, as the first ticket processors read every line, for old tools that
// rely on it.
#pragma once

#include <string>

namespace pelk {

enum class TicketKeyword {
  kArea,
  kAreaDesc,
  kOrigin,
  kFrom,
  kTo,
  kFile,
  kLongName,  // Lfile or Fullname: the name the file had before it was sent under File
  kReplaces,
  kMagic,
  kDesc,
  kLongDesc,
  kSize,
  kDate,
  kRelease,
  kAuthor,
  kSource,
  kApp,
  kCrc,
  kCreated,
  kVia,
  kPath,
  kSeenby,
  kPw,
  kPgp,
  kReceiptRequest,
  kUnknown,  // no keyword of FSC-0087, and no first letter that means one
};

// The keyword a line's first word stands for: a keyword of FSC-0087 by the whole word in any
// case; any other word by its first letter in any case (A Area, C Crc, D Desc, F File, L LDesc,
// R Replaces, and S Seenby when the second letter is E), else kUnknown.
TicketKeyword KeywordOf(const std::string& word);

// Whether a received line of the keyword stays out of the tickets written for links: pelk writes
// those lines itself (Area, Origin, File, Replaces, Desc, LDesc, Crc, Created, Path, Seenby), or
// they are for one link only (From, To, Pw, ReceiptRequest). Every other line is passed on.
bool RewrittenForLinks(TicketKeyword keyword);

}  // namespace pelk
