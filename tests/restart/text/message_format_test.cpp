/*
 * Checks that FormatMessageText fills %d and %s placeholders from its argument list in order.
 * Numbers are written in decimal and strings are inserted whole. Inserted text is never scanned
 * again for placeholders. A placeholder with no argument left stays as written, and any other
 * percent sign is kept unchanged.
 */
#include "restart/text/message_format.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

namespace restart {
namespace {

TEST(FormatMessageText, ReplacesPlaceholdersInOrder) {
  struct Case {
    std::string got;
    const char* expected;
  };
  // The path holds %d and %s of its own, to show that text already inserted is not read again.
  const std::string path = "C:\\data\\restart %d %s.bin";
  const Case cases[] = {
      {FormatMessageText("restart has %d number of rows", {362}), "restart has 362 number of rows"},
      {FormatMessageText("The file: %s has been successfully written", {path}),
       "The file: C:\\data\\restart %d %s.bin has been successfully written"},  // not re-read
      {FormatMessageText("Index Out of range Cell[Col=%d Row=%d]", {2, 400}),
       "Index Out of range Cell[Col=2 Row=400]"},
      {FormatMessageText("%d", {-5}), "-5"},
      {FormatMessageText("%d", {0}), "0"},
      {FormatMessageText("%d|%d", {INT_MAX, INT_MIN}), "2147483647|-2147483648"},
      {FormatMessageText("[%s]", {""}), "[]"},
      {FormatMessageText("%s%s.", {"a", "b"}), "ab."},
      {FormatMessageText("no placeholders", {}), "no placeholders"},
      // A placeholder without an argument stays; other "%" are kept.
      {FormatMessageText("%d and %d", {1}), "1 and %d"},
      {FormatMessageText("100% %x %", {}), "100% %x %"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.got, c.expected);
}

TEST(FormatMessageText, TextIsInsertedWhole) {
  // The explicit length of 5 keeps the embedded NUL and the bytes after it, which a plain C string
  // would cut off.
  const std::string text("a\0b\xC3\xA9", 5);  // NUL and UTF-8 kept as they are
  EXPECT_EQ(FormatMessageText("<%s>", {text}), "<" + text + ">");
}

}  // namespace
}  // namespace restart
