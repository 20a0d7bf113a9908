// SquishMsgBase: the MsgBase interface on a Squish message base (layouts in squish_format.h).
//
// The backend keeps the base header and the whole index in memory. A message is composed in
// memory and stored as one frame by WriteMessage; frames are written to ".sqd" at once, the base
// header and the index when the update lock is given up. Messages are numbered by their UMSGID,
// which the base allots in increasing order and never reuses; the ordinal of a message is its
// place in the index (1 for the oldest).
//
// Every change to the chains, the base header and the index happens under a one-byte lock on byte 0
// of ".sqd" (an OFD lock: it belongs to this object's open file). Taking the lock re-reads the base
// header, and the index unless the header shows that nobody changed the base since this object
// last wrote it; giving the lock up writes back the header and the index records that changed.
// Reading takes no lock. A damaged base is read without reading outside the files or the buffers:
// frames without a signature read as gone, lengths are held to what the file and the buffer hold,
// and chains are followed only as far as they lead to frames not seen before.
//
//   squish_msg_base.cpp   area text, the header record's fields in the core's header value
//   squish_base_files.cpp creating, opening, locking; base header, index and frame records
//   squish_index_rebuild.cpp a missing index made again from the frame chain
//   squish_writer.cpp     storing, purging, deleting, rewriting; the free frames
//   squish_reader.cpp     the seeks, the header, the text
//   squish_search.cpp     the search by addressee
//   squish_last_read.cpp  last-read numbers
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "dos/file.h"
#include "fidoutil/address.h"
#include "msgbase/msg_base.h"
#include "msgbase/squish/free_frame_cache.h"
#include "msgbase/squish/squish_records.h"

namespace msgbase {

class SquishMsgBase : public MsgBase {
 public:
  SquishMsgBase();
  ~SquishMsgBase() override = default;

  // Made absolute against the current directory; an extension of the name is dropped.
  void SetAreaPath(const std::string& areaText) override;
  // A missing ".sqi" is made again from the frame chain first. squish::kIndexNotOpen when ".sqi"
  // cannot be opened, squish::kBadBaseHeader for a base header whose lengths are out of range,
  // else a DOS code or 0.
  uint16_t OpenBase() override;
  // Gives up a lock still held (writing back what changed) and closes the files.
  uint16_t CloseBase() override;
  // Creates the files that are missing; an existing ".sqd" is left as it is. squish::kBaseIsOpen
  // when this object has the base open.
  uint16_t CreateBase(uint16_t maxMessages, uint16_t keepDays) override;
  bool BaseExists() override;
  // The lock nests: only the outermost LockBase takes it and the matching UnlockBase gives it up.
  bool LockBase() override;
  bool UnlockBase() override;

  void WriteText(const std::string& text) override;
  // The text is kept whole: a frame holds any length.
  void WriteChar(char c) override;
  void WriteLine(const std::string& text) override;
  // Control lines go into the control information ahead of the text.
  void WriteKludge(const std::string& line) override;
  // kLockFailed when the lock cannot be had, kNoIndex without an index in memory, kNoUmsgidLeft
  // when the base has given its last UMSGID, a DOS code when the frame cannot be written; nothing
  // is stored then.
  uint16_t WriteMessage() override;

  char ReadChar() override;
  bool EndOfText() override;
  // At most 255 characters.
  std::string ReadLine(uint16_t maxLength) override;
  bool LastLineWrapped() override;

  // Both computed from the packed stamp of the message last loaded, not the texts set.
  std::string GetDate() override;
  // HH:MM (the seconds are kept in the record but are no part of the interface's time text).
  std::string GetTime() override;
  // UMSGID of the message at the current ordinal; -1 outside the messages.
  int32_t GetMsgNumber() override;

  int32_t GetMsgPos() override;
  void SetMsgPos(int32_t position) override;
  void ReadHeader() override;
  void StartReadText() override;
  void StartNewMessage() override;

  void SeekFirst(int32_t number) override;
  void SeekNext() override;
  void SeekPrior() override;
  bool SeekFound() override;
  void SeekFirstTo(const std::string& name1, const std::string& name2) override;
  void SeekNextTo() override;
  bool SeekToFound() override;

  // The next UMSGID to allot, less one, from the base header as it is on disk.
  int32_t GetHighMsgNumber() override;
  void SetAreaKind(uint8_t kind) override;
  uint16_t GetBoardNumber() override;
  // Writes the message header record back (the frame header stays as it is on disk) and gives its
  // index record the hash: 0 for a received message. kMessageGone when the message is no longer
  // in the base.
  uint16_t RewriteHeader() override;
  // DeleteByUmsgid of the message last loaded; the current ordinal steps back by one, so that
  // SeekNext goes on with the message that followed it.
  uint16_t DeleteMessage() override;
  // The number of messages as the base header on disk gives it; 0 when it cannot be read.
  int32_t GetMsgCount() override;
  int32_t GetLastRead(int32_t userKey) override;
  void SetLastRead(int32_t userKey, int32_t number) override;
  int32_t GetMsgOrdinal() override;
  int32_t GetTextPos() override;
  void SetTextPos(int32_t position) override;

  // Deleted: the message last loaded once DeleteMessage removed it, or one whose frame is no
  // message frame (another program deleted it, or the index is damaged). Export pending: the
  // scanned bit is clear.
  void SetAttribute(Attribute attribute, bool on) override;
  bool HasAttribute(Attribute attribute) override;

 private:
  // The tests' view of the frames and the index (squish_test_base.h).
  friend class SquishProbe;

  struct FreeFrame {
    uint32_t offset = 0;
    squish::FrameHeader header;
  };

  uint16_t OpenSqd();
  uint16_t OpenSqi();
  uint16_t CloseSqd();
  uint16_t CloseSqi();
  // Makes a missing ".sqi" again from the message chain, under the update lock, and puts it in
  // place durably; the base header is set to agree with it.
  uint16_t RebuildIndex();
  // The index records of the chain's messages in chain order, without their UMSGIDs; `carried`
  // receives the UMSGIDs their headers hold.
  uint16_t ReadMessageChain(std::vector<squish::IndexRecord>& index,
                            std::vector<uint32_t>& carried);
  // Deletes the message with that UMSGID (under the lock); nothing when it is not in the base.
  uint16_t DeleteByUmsgid(uint32_t umsgid);
  // Frame offset of the index record at the current ordinal, -1 outside the messages.
  int64_t GetIndexOfs() const;
  // Hash of that record, 0 outside the messages.
  uint32_t GetIndexHash() const;
  // The largest UMSGID in the index in memory, 0 when it is empty.
  uint32_t GetMaxUmsgid() const;
  // The message header record's fields of the header value into it, and back.
  void LoadXmsgFields();
  void StoreXmsgFields();

  std::string FileName(std::string_view extension) const;
  int64_t MessageCount() const { return static_cast<int64_t>(index_.size()); }
  bool OrdinalInRange() const { return ordinal_ >= 1 && ordinal_ <= MessageCount(); }
  int64_t XmsgOffset(uint32_t frame) const { return int64_t{frame} + frameHeaderLength_; }
  int64_t TextOffset(uint32_t frame) const {
    return XmsgOffset(frame) + int64_t{squish::kXmsgSize};
  }

  // Reads the header (its length as OpenSqd found it); the bytes read stay in diskHeader_.
  uint16_t ReadBaseHeader();
  uint16_t WriteBaseHeader();
  // The current frame header, read at the current frame.
  uint16_t ReadFrameHeader();
  uint16_t ReadFrameHeaderAt(int64_t offset, squish::FrameHeader& header);
  uint16_t WriteFrameHeaderAt(int64_t offset, const squish::FrameHeader& header);
  // Takes the frame out of its chain: its neighbours are linked to each other.
  void UnlinkFrame(const squish::FrameHeader& header);
  // Makes the frame at p point to v as its next and gives `record` p as its previous; false (and
  // nothing written) when there is no frame of the record's type at p.
  bool LinkFrameAfter(squish::FrameHeader& record, uint32_t p, uint32_t v);
  // Sets the next (or previous) link of the frame at `offset`, when a frame of that type is there.
  bool PatchLink(uint32_t offset, bool nextLink, uint32_t value, uint16_t type);
  // The smallest cached free frame longer than `needed`, still free on disk; none when no free
  // frame fits.
  std::optional<FreeFrame> FindFreeFrame(uint32_t needed);
  // Takes a frame FindFreeFrame gave out of the free chain.
  void TakeFreeFrame(const FreeFrame& frame);
  // After the header or the index of a store could not be written: the message appended at
  // frame `f` comes out of the chain and the file, and header and index are as `before`.
  void TakeBackAppended(uint32_t f, const squish::BaseHeader& before);
  uint16_t ReadXmsgAt(int64_t offset, squish::Xmsg& xmsg);
  uint16_t WriteXmsgAt(int64_t offset, const squish::Xmsg& xmsg);
  // The control information and text after the message header record of the frame at `offset`.
  uint16_t WriteFrameText(uint32_t offset, const std::string& stored);
  // The control information and text of the current frame into the text buffer.
  void ReadFrameText();
  void ClearText();
  uint16_t ReadIndex();
  // ReadIndex, unless the lock is held: then the index in memory is the newest there is.
  void RefreshIndex();
  uint16_t WriteIndex();
  void MarkIndexChanged(size_t from, size_t to);
  void LoadFreeCache();
  // The offset where a new frame is appended.
  uint32_t AppendOffset();
  // Deletes the oldest unprotected messages until the base holds no more than its maximum.
  void PurgeToMaximum();
  // Removes the message at index position i from the message chain and the index and puts its
  // frame into the free chain.
  void RemoveMessageAt(size_t i);
  // The write-back of UnlockBase; the code of its first failure.
  uint16_t ReleaseLock();

  std::string basePath_;
  dos::File dataFile_;
  dos::File indexFile_;
  squish::BaseHeader header_;
  size_t headerLength_ = squish::kBaseHeaderSize;
  size_t frameHeaderLength_ = squish::kFrameHeaderSize;
  // The base header as this object last read or wrote it under the lock: while the file still
  // holds these bytes, nobody else has changed the chains or the index.
  std::string knownHeader_;
  std::string diskHeader_;

  std::vector<squish::IndexRecord> index_;
  bool indexLoaded_ = false;
  // The index was read from disk during this lock (or outside any lock) rather than kept: its
  // hashes are those on disk, not ones another program may have rewritten since.
  bool indexFresh_ = false;
  int64_t indexFileBytes_ = 0;
  // Index records [indexChangedFrom_, indexChangedTo_) differ from the file.
  size_t indexChangedFrom_ = 0;
  size_t indexChangedTo_ = 0;

  squish::FreeFrameCache freeCache_;
  int lockLevel_ = 0;
  bool lockHeld_ = false;

  int64_t ordinal_ = 0;
  uint32_t currentFrame_ = 0;
  uint32_t currentUmsgid_ = 0;
  bool currentGone_ = false;
  squish::FrameHeader frame_;
  squish::Xmsg xmsg_;

  std::string text_;
  // Reading: the control information as control lines; the text positions before the text's
  // first one.
  std::string control_;
  // Writing: the control lines WriteKludge was given.
  std::vector<std::string> kludges_;
  int64_t textPos_ = 0;
  bool endOfText_ = false;

  std::string searchName1_;
  std::string searchName2_;
  uint32_t searchHash1_ = 0;
  uint32_t searchHash2_ = 0;
};

}  // namespace msgbase
