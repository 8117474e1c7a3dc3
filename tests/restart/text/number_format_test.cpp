#include "restart/text/number_format.h"

#include <gtest/gtest.h>

#include <string>

namespace restart {
namespace {

TEST(ReduceSeparator, TableOfReportedSettings) {
  struct Case {
    std::u16string_view reported;
    char fallback;
    char expected;
  };
  const Case cases[] = {
      // One character: taken, reduced to ASCII.
      {u".", ',', '.'},
      {u",", '.', ','},
      {u"'", '.', '\''},
      {u" ", ',', ' '},
      {u"\u007F", ',', '\x7F'},  // last ASCII code
      {u"\u00A0", ',', ' '},     // no-break space
      {u"\u2002", ',', ' '},     // en space
      {u"\u2003", ',', ' '},     // em space
      {u"\u2009", ',', ' '},     // thin space
      {u"\u202F", ',', ' '},     // narrow no-break space (French grouping)
      {u"\u00B7", ',', '.'},     // middle dot
      {u"\u066B", '.', ','},     // Arabic decimal separator
      {u"\u02D9", ',', '\''},    // dot above
      {u"\u066C", ',', '\''},    // Arabic thousands separator
      {u"\u2396", ',', '\''},    // decimal separator key symbol
      {u"\u2014", ',', '-'},     // em dash
      {u"\u0080", ',', ','},     // first non-ASCII code: no reduction
      {u"\u20AC", '.', '.'},     // euro sign
      // Failure or empty: the default.
      {u"", '.', '.'},
      {u"", ',', ','},
      {u"abcd", ',', ','},  // more than three characters does not fit
      // Two or three: the first that is not a blank, else the last.
      {u" .", ',', '.'},
      {u"\u00A0,", '.', ','},
      {u"\u2009\u202F'", ',', '\''},
      {u"ab", ',', 'a'},
      {u"\u00A0\u00A0", ',', ' '},
      {u"  \u2009", ',', ' '},
      {u"\u00A0\u2014", ',', '-'},
      {u"\u00B7 ", ',', '.'},
      {u" \u20AC", '.', '.'},   // the chosen one does not reduce
      {u"\U0001D7CE", '.', '.'},  // a surrogate pair
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "first unit U+" << std::hex
                                    << (c.reported.empty() ? 0 : int(c.reported[0]))
                                    << ", length " << c.reported.size());
    EXPECT_EQ(ReduceSeparator(c.reported, c.fallback), c.expected);
  }
}

}  // namespace
}  // namespace restart
