// The search by addressee: msgtoidx.bbs is shared by all boards, so every board is searched.
#include "fidoutil/text.h"
#include "msgbase/hudson/hudson_file_io.h"
#include "msgbase/hudson/hudson_msg_base.h"

namespace msgbase {

using namespace hudson;

namespace {

// Addressee records read at a time.
constexpr size_t kToWindowRecords = 100;

std::string SearchName(const std::string& name) {
  return fido::CutTo(fido::StripBoth(fido::UpperText(name)), kNameWidth);
}

}  // namespace

void HudsonMsgBase::SeekFirstTo(const std::string& name1, const std::string& name2) {
  toWindow_.clear();
  toStart_ = 0;
  toPos_ = 1;
  toFound_ = false;
  toName1_ = SearchName(name1);
  toName2_ = SearchName(name2);
  SeekNextTo();
}

void HudsonMsgBase::ReadAddresseeWindow() {
  toWindow_.clear();
  std::string bytes;
  if (Record(SeekToRecordOf(toIndexFile_, toStart_, kToIndexRecordSize)) != 0) return;
  if (Record(ReadUpTo(toIndexFile_, kToWindowRecords * kToIndexRecordSize, bytes)) != 0) {
    Finish(kWindowUnreadable, "read", toIndexFile_.PathText());
    return;
  }
  for (size_t at = 0; at + kToIndexRecordSize <= bytes.size(); at += kToIndexRecordSize) {
    toWindow_.push_back(DecodeAddressee(std::string_view(bytes).substr(at, kToIndexRecordSize)));
  }
}

void HudsonMsgBase::SeekNextTo() {
  ++toPos_;
  toFound_ = false;
  while (!toFound_) {
    if (toPos_ > toWindow_.size()) {
      toStart_ += static_cast<uint32_t>(toWindow_.size());
      toPos_ = 1;
      ReadAddresseeWindow();
    }
    if (toWindow_.empty()) return;
    std::string addressee = fido::UpperText(toWindow_[toPos_ - 1]);
    // An empty search name stands for no second name, not for messages to nobody.
    bool matches = (!toName1_.empty() && addressee == toName1_) ||
                   (!toName2_.empty() && addressee == toName2_);
    if (matches) {
      currentRecord_ = static_cast<int32_t>(toStart_ + toPos_ - 1);
      ReadHeader();
      toFound_ = LastStatus().Ok() && !IsReceived();
    }
    if (!toFound_) ++toPos_;
  }
}

bool HudsonMsgBase::SeekToFound() { return toFound_; }

}  // namespace msgbase
