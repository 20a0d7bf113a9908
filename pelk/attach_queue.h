// File attaches stored on a thread of their own while the rest of a ticket's files are written:
// a *.MSG store is a handful of file operations in the netmail folder that need not wait for the
// copies in the outbounds and the file area, nor they for it.
//
//   AttachQueue attaches(writer);
//   attaches.Send(...);   // queued, in order
//   ... the ticket's other files ...
//   attaches.Wait();      // every queued attach stored, or the first failure thrown
#pragma once

#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <string>
#include <thread>

#include "fidoutil/address.h"
#include "pelk/notify.h"

namespace pelk {

class AttachQueue {
 public:
  explicit AttachQueue(FileAttachWriter& writer);
  // Stores what is queued, then ends the thread; a failure there is not reported, so Wait first.
  ~AttachQueue();
  AttachQueue(const AttachQueue&) = delete;
  AttachQueue& operator=(const AttachQueue&) = delete;

  // As FileAttachWriter::Send, stored after the attaches queued before it; throws a failure of
  // one of those instead of queueing.
  void Send(const std::string& toName, const std::string& subject,
            const fido::FidoAddress& origin, const fido::FidoAddress& destination);
  // Waits until every queued attach is stored. After a failure the attaches queued behind it are
  // dropped and the failure (dos::IoError) is thrown here or by the next Send, once.
  void Wait();

 private:
  struct Attach {
    std::string toName;
    std::string subject;
    fido::FidoAddress origin;
    fido::FidoAddress destination;
  };

  void StoreQueued();

  FileAttachWriter& writer_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<Attach> queue_;
  bool storing_ = false;  // the worker holds an attach taken from the queue
  bool stopping_ = false;
  std::exception_ptr failure_;
  std::thread worker_;  // last: started when everything it uses exists
};

}  // namespace pelk
