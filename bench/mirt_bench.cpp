// mirt: a netmail folder of 2,000 requests against a configuration of 10,000 echoes and 200
// links (requests per second); the cost of a request, the run's fixed cost taken away, must not
// grow with the number of requests (target: at 2,000 requests at most 1.5x what it is at 500).
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "bench/timing.h"
#include "fidoutil/address.h"
#include "msgbase/fido/fido_msg_base.h"
#include "testdata/fixture.h"

namespace {

constexpr int kEchoes = 10000;
constexpr int kLinks = 200;
constexpr int kLinksPerEcho = 3;
constexpr int kFewRequests = 500;
constexpr int kRequests = 2000;

fido::FidoAddress LinkAddress(int link) {
  return {2, 280, static_cast<uint16_t>(100 + link), 0};
}

std::string Tag(int echo) { return "ECHO" + std::to_string(echo); }

// Request r comes from link r % kLinks and connects one echo it lacks, drops one it has.
std::string RequestText(int r) {
  const int link = r % kLinks;
  const int joined = (link + kLinks * (r / kLinks + 1) + kLinksPerEcho) % kEchoes;
  const int dropped = (link + kLinks * (r / kLinks)) % kEchoes;
  return "+" + Tag(joined) + "\r-" + Tag(dropped) + "\r--- bench\r";
}

void PostRequests(const testdata::BbsFixture& bbs, int requests) {
  msgbase::FidoMsgBase netmail;
  netmail.SetAreaPath(bbs.NetmailDir());
  if (netmail.OpenBase() != 0) {
    std::fprintf(stderr, "mirt_bench: cannot open %s\n", bbs.NetmailDir().c_str());
    std::exit(1);
  }
  netmail.SetAreaKind(msgbase::kNetmailArea);
  for (int r = 0; r < requests; ++r) {
    const int link = r % kLinks;
    netmail.StartNewMessage();
    netmail.SetToName("mirt");
    netmail.SetFromName("Link " + std::to_string(link));
    netmail.SetSubject("pw" + std::to_string(link));
    netmail.SetOrigAddr(LinkAddress(link));
    netmail.SetDestAddr({2, 280, 1, 0});
    netmail.SetDate("05 Mar 26  09:00:00");
    netmail.WriteText(RequestText(r));
    if (netmail.WriteMessage() != 0) {
      std::fprintf(stderr, "mirt_bench: cannot store request %d\n", r);
      std::exit(1);
    }
  }
  netmail.CloseBase();
}

// Seconds of one mirt run over `requests` requests.
double MirtSeconds(int requests) {
  testdata::BbsFixture bbs;
  for (int l = 0; l < kLinks; ++l) {
    bbs.AddLink(fido::AddrToText(LinkAddress(l)), "pw" + std::to_string(l),
                "Link " + std::to_string(l));
  }
  // Echo e goes to links e, e+1 and e+2 (modulo the links).
  for (int e = 0; e < kEchoes; ++e) {
    std::string line = Tag(e);
    for (int k = 0; k < kLinksPerEcho; ++k) {
      line += " @" + fido::AddrToText(LinkAddress((e + k) % kLinks));
    }
    bbs.AddEcho(line);
  }
  bbs.WriteAll();
  PostRequests(bbs, requests);
  const auto start = std::chrono::steady_clock::now();
  const testdata::RunResult r = bbs.Run("mirt");
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  if (r.exitCode != 0) {
    std::fprintf(stderr, "mirt_bench: mirt failed with %d: %s\n", r.exitCode, r.err.c_str());
    std::exit(1);
  }
  // Each accepted request is deleted and answered by one reply.
  const size_t left = testdata::BbsFixture::List(bbs.NetmailDir()).size();
  if (left != static_cast<size_t>(requests)) {
    std::fprintf(stderr, "mirt_bench: %zu messages in the netmail folder after %d requests\n",
                 left, requests);
    std::exit(1);
  }
  return seconds;
}

template <typename Fn>
double Best(int runs, Fn&& fn) {
  double best = 1e30;
  for (int i = 0; i < runs; ++i) best = std::min(best, fn());
  return best;
}

}  // namespace

int main() {
  setenv("FIDO_CLOCK", testdata::BbsFixture::kDefaultClock, 1);
  std::printf("mirt: %d echoes, %d links\n", kEchoes, kLinks);
  const double none = Best(3, [] { return MirtSeconds(0); });
  const double few = Best(3, [] { return MirtSeconds(kFewRequests); });
  const double many = Best(3, [] { return MirtSeconds(kRequests); });
  const double perFew = (few - none) / kFewRequests;
  const double perMany = (many - none) / kRequests;
  std::printf("  %-34s %8.3f s\n", "no requests (the fixed cost)", none);
  std::printf("  %-34s %8.3f s  (%.1f us/request)\n", "500 requests", few, perFew * 1e6);
  std::printf("  %-34s %8.3f s  (%.1f us/request, %.0f requests/s)\n", "2,000 requests", many,
              perMany * 1e6, kRequests / many);
  bench::PrintRatio("request cost, 2,000 / 500", perMany / perFew, 1.5, false);
  return 0;
}
