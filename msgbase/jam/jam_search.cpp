// The search for unreceived messages by addressee.
#include <algorithm>
#include <string_view>

#include "fidoutil/text.h"
#include "msgbase/jam/jam_msg_base.h"

namespace msgbase {

using namespace jam;

// Both names are cut to the search width before their CRCs are taken, so the CRC and the later
// text comparison work on the same cut name. current_ is set one below the first message number,
// so SeekNextTo begins with the first message.
void JamMsgBase::SeekFirstTo(const std::string& name1, const std::string& name2) {
  searchName1_ = fido::CutTo(name1, kSearchNameWidth);
  searchName2_ = fido::CutTo(name2, kSearchNameWidth);
  searchCrc1_ = NameCrc(searchName1_);
  searchCrc2_ = NameCrc(searchName2_);
  current_ = BaseMsgNum() - 1;
  SeekNextTo();
}

void JamMsgBase::SeekNextTo() {
  bool found = false;
  ClearLastStatus();
  // With a first number of 1, a current_ of 0 gives 1 and a current_ of 4 gives 5.
  current_ = std::max(current_, BaseMsgNum() - 1) + 1;
  int64_t high = HighNumber();
  // An empty search name matches nothing: its CRC is the one of every emptied index slot.
  auto wanted = [](const std::string& name, uint32_t crc, uint32_t toCrc) {
    return !name.empty() && crc == toCrc;
  };
  std::string upper1 = fido::UpperText(searchName1_);
  std::string upper2 = fido::UpperText(searchName2_);
  while (current_ <= high && !found) {
    IndexRecord record;
    if (Finish(LocateIndexRecord(record), "read", indexFile_.PathText()) != 0) break;
    if (!IsEmptySlot(record) && (wanted(searchName1_, searchCrc1_, record.toCrc) ||
                                 wanted(searchName2_, searchCrc2_, record.toCrc))) {
      // The CRC is only a quick filter that saves loading headers; different names can share one,
      // so the receiver name itself is compared below.
      if (LoadHeader(record) == 0 && !IsReceived() && !IsDeleted()) {
        std::string& toName = Fields().toName;
        toName.clear();
        ForEachSubfield(subfields_, header_.subfieldLen,
                        [&toName](uint16_t kind, std::string_view text) {
                          if (kind == kReceiverName) toName = fido::CutTo(text, kNameWidth);
                        });
        std::string to = fido::UpperText(toName);
        found = (!upper1.empty() && to == upper1) || (!upper2.empty() && to == upper2);
      }
    }
    // On a match current_ stays on the found message; without one it ends at high + 1.
    if (!found) ++current_;
  }
}

bool JamMsgBase::SeekToFound() { return SeekFound(); }

}  // namespace msgbase
