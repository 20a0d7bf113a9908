// The search for messages not yet received addressed to either of two names.
#include <algorithm>
#include <string>

#include "fidoutil/text.h"
#include "msgbase/ezycom/ezycom_format.h"
#include "msgbase/ezycom/ezycom_msg_base.h"

namespace msgbase {

void EzyMsgBase::SeekFirstTo(const std::string& name1, const std::string& name2) {
  searchName1_ = fido::UpperText(fido::CutTo(name1, ezycom::kNameWidth));
  searchName2_ = fido::UpperText(fido::CutTo(name2, ezycom::kNameWidth));
  current_ = 0;
  SeekNextTo();
}

// The seeks pass over deleted records, so only live messages are matched.
void EzyMsgBase::SeekNextTo() {
  current_ = std::max(current_, 0);
  for (SeekNext(); found_; SeekNext()) {
    ReadHeader();
    const std::string to = fido::UpperText(GetToName());
    if (!IsReceived() && (to == searchName1_ || to == searchName2_)) return;
  }
}

bool EzyMsgBase::SeekToFound() { return found_; }

}  // namespace msgbase
