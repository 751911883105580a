/*
 * Splits the input into stream messages and checks that the page and key bodies the parser accepts
 * survive being encoded again.
 */
#include <cstring>
#include <string_view>
#include <vector>

#include "fuzz/support.h"
#include "fuzz/targets.h"
#include "platform/stream_protocol.h"

namespace fuzz {

int StreamMessages(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  std::vector<stream::Message> messages;
  size_t used = stream::Split(bytes, messages);
  Require(used <= size, "the split stays inside the input");
  platform::Page page;
  for (const auto& m : messages) {
    // The page keeps what earlier messages put on it, so the check below encodes it against a
    // blank page and must rebuild the whole of it.
    if (m.kind == stream::Kind::kPage && stream::ApplyPage(page, m.body)) {
      // What was applied encodes again to the same page.
      platform::Page again;
      Require(stream::ApplyPage(again, stream::PageBody(platform::Page{}, page, false)),
              "a page body of our own applies");
      Require(std::memcmp(again.cells, page.cells, sizeof page.cells) == 0, "the page round trip");
    } else if (m.kind == stream::Kind::kKeys) {
      // Keys are compared as bytes, so an accepted body has to be in the form KeysBody writes.
      std::vector<platform::Key> keys;
      if (stream::ParseKeys(m.body, keys))
        Require(stream::KeysBody(keys) == m.body, "the keys round trip");
    }
  }
  return 0;
}

}  // namespace fuzz
