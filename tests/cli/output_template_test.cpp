/*
 * Checks that OutputTemplate turns a template with exactly one integer field into a member's path
 * through PathOf, with %% standing for a percent sign. It also checks that the constructor taking
 * an option name rejects any other template by throwing a UsageError whose text names that option
 * and the template.
 */
#include "cli/output_template.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "cli/tool_error.h"

namespace restart::cli {
namespace {

TEST(OutputTemplate, PathsOfMembers) {
  struct Case {
    const char* text;
    std::uint64_t number;
    const char* path;
  };
  const Case cases[] = {
      {"ens/member%03d.rst", 7, "ens/member007.rst"},
      {"ens/member%03d.rst", 1234, "ens/member1234.rst"},  // wider than the field: whole
      {"m%3d.rst", 7, "m  7.rst"},                         // spaces without the 0 flag
      {"m%d.rst", 18446744073709551615u, "m18446744073709551615.rst"},
      {"%i", 5, "5"},
      {"%u%%/run.rst", 5, "5%/run.rst"},  // a per cent sign after the field
      {"100%%_%020d", 1, "100%_00000000000000000001"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(OutputTemplate(c.text).PathOf(c.number), c.path);
  }
}

TEST(OutputTemplate, RefusesAllButOneIntegerField) {
  struct Case {
    const char* text;
    const char* why;
  };
  const Case cases[] = {
      {"m.rst", "no field for the member number, such as %03d"},
      {"m%%.rst", "no field for the member number, such as %03d"},
      {"m%d%d.rst", "more than one field for the member number"},
      {"m%s.rst", "a field other than %d, %5d or %05d"},
      {"m%-3d.rst", "a field other than %d, %5d or %05d"},
      {"m%", "a field other than %d, %5d or %05d"},
      {"m%021d", "a field wider than 20"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    try {
      // The second argument is the option name that starts the error text.
      OutputTemplate refused(c.text, "--into");
      ADD_FAILURE() << "taken";
    } catch (const UsageError& error) {
      EXPECT_EQ(std::string(error.what()), "--into: \"" + std::string(c.text) + "\" has " + c.why);
    }
  }
}

}  // namespace
}  // namespace restart::cli
