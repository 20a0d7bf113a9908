// Making the index of a base whose ".sqi" is gone again from the message chain of its ".sqd", so
// that no message of the base is out of reach.
#include <string>
#include <unordered_set>
#include <vector>

#include "dos/errors.h"
#include "dos/fsops.h"
#include "dos/path.h"
#include "msgbase/shared_file.h"
#include "msgbase/squish/squish_hash.h"
#include "msgbase/squish/squish_msg_base.h"

namespace msgbase {

using namespace squish;

namespace {

// Gives the records their UMSGIDs. Message headers that carry rising UMSGIDs (other programs
// write them there) keep theirs. Otherwise the messages take the numbers just below the base's
// next UMSGID, which are theirs in a base that only ever purged its oldest messages, and 1 on
// when the counter is too low for that.
void NumberRecords(const std::vector<uint32_t>& carried, uint32_t nextUmsgid,
                   std::vector<IndexRecord>& index) {
  bool rising = true;
  for (size_t i = 0; i < carried.size() && rising; ++i) {
    rising = carried[i] != 0 && (i == 0 || carried[i] > carried[i - 1]);
  }
  const uint32_t count = static_cast<uint32_t>(index.size());
  const uint32_t first = nextUmsgid > count ? nextUmsgid - count : 1;
  for (uint32_t i = 0; i < count; ++i) index[i].umsgid = rising ? carried[i] : first + i;
}

std::string EncodeIndex(const std::vector<IndexRecord>& index) {
  std::string bytes;
  bytes.reserve(index.size() * kIndexRecordSize);
  for (const IndexRecord& record : index) bytes += EncodeIndexRecord(record);
  return bytes;
}

}  // namespace

uint16_t SquishMsgBase::ReadMessageChain(std::vector<IndexRecord>& index,
                                         std::vector<uint32_t>& carried) {
  // The walk ends at a frame seen before, so a chain that loops is followed once; a frame that is
  // no message ends a damaged chain.
  std::unordered_set<uint32_t> seen;
  for (uint32_t at = header_.beginFrame; at >= headerLength_ && seen.insert(at).second;) {
    FrameHeader frame;
    const uint16_t rc = ReadFrameHeaderAt(at, frame);
    if (rc != 0 && rc != dos::kReadPastEnd) return rc;
    if (!frame.IsMessage()) break;
    Xmsg xmsg;
    // A header cut by the end of the file reads as what is there, as the reader reads it.
    if (uint16_t read = ReadXmsgAt(XmsgOffset(at), xmsg); read != 0 && read != dos::kReadPastEnd) {
      return read;
    }
    index.push_back({at, 0, IndexHash(xmsg)});
    carried.push_back(xmsg.umsgid);
    at = frame.next;
  }
  ClearLastStatus();
  return 0;
}

uint16_t SquishMsgBase::RebuildIndex() {
  const std::string data = FileName(kDataExt);
  const std::string indexName = FileName(kIndexExt);
  if (uint16_t rc = OpenSqd()) return rc;
  if (uint16_t rc = Finish(dos::StatusOf(LockRangeRetry(dataFile_, 0, 1), "lock", data))) {
    return rc;
  }
  uint16_t rc = ReadBaseHeader();
  // Another program may have made the index while this one waited for the lock.
  if (rc == 0 && !dos::Exists(indexName)) {
    std::vector<IndexRecord> index;
    std::vector<uint32_t> carried;
    rc = ReadMessageChain(index, carried);
    if (rc == 0) {
      NumberRecords(carried, header_.nextUmsgid, index);
      rc = Finish(PlaceWholeFile(dos::DirectoryPart(indexName), indexName, EncodeIndex(index)));
    }
    if (rc == 0) {
      header_.beginFrame = index.empty() ? 0 : index.front().offset;
      header_.lastFrame = index.empty() ? 0 : index.back().offset;
      header_.numMsgs = header_.highMsg = static_cast<uint32_t>(index.size());
      if (!index.empty() && header_.nextUmsgid <= index.back().umsgid) {
        header_.nextUmsgid = UmsgidAfter(index.back().umsgid);
      }
      // The index is in place: a header left as it was is set right by the next store.
      (void)WriteBaseHeader();
    }
  }
  UnlockRange(dataFile_, 0, 1);
  if (rc != 0) return rc;
  ClearLastStatus();
  return 0;
}

}  // namespace msgbase
