// The search for messages not yet received addressed to either of two names: the index hashes
// are compared first, and only a record whose hash matches has its header read.
#include "fidoutil/text.h"
#include "msgbase/squish/squish_format.h"
#include "msgbase/squish/squish_hash.h"
#include "msgbase/squish/squish_msg_base.h"

namespace msgbase {

using namespace squish;

void SquishMsgBase::SeekFirstTo(const std::string& name1, const std::string& name2) {
  ordinal_ = 0;
  RefreshIndex();
  searchName1_ = fido::UpperText(fido::CutTo(name1, kSearchNameWidth));
  searchName2_ = fido::UpperText(fido::CutTo(name2, kSearchNameWidth));
  searchHash1_ = SquishHash(searchName1_);
  searchHash2_ = SquishHash(searchName2_);
  SeekNextTo();
}

void SquishMsgBase::SeekNextTo() {
  for (SeekNext(); OrdinalInRange(); SeekNext()) {
    const uint32_t hash = GetIndexHash();
    if (hash != searchHash1_ && hash != searchHash2_) continue;
    ReadHeader();
    const std::string to = fido::UpperText(GetToName());
    if (!currentGone_ && (to == searchName1_ || to == searchName2_) && !IsReceived()) return;
  }
}

bool SquishMsgBase::SeekToFound() { return OrdinalInRange(); }

}  // namespace msgbase
