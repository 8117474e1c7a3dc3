// One bounds rule for the real restart-tool's check, perturb --bounds and
// inflate: each value of the table is inside or outside its bounds for all
// three alike, and is said in the same words.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "restart/record/record_layout.h"
#include "restart/record/value_labels.h"
#include "restart/text/exact_text.h"
#include "tests/cli/tool_folder_test.h"

namespace restart::cli {
namespace {

constexpr double kNan = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

class BoundsRuleTest : public ToolFolderTest {};

struct Case {
  const char* what;
  const char* name;
  double value;
  // The words of the bounds rule for the value, as each command adds them
  // to its line; null when inside (or when, being NaN or infinite, each
  // command says so in its own words instead).
  const char* outside;
  // inflate: two members hold value + step and value + 3 step, so that a
  // factor of 2 takes the first, from inside, exactly to the value (their
  // mean is value + 2 step). 0 where inflation meets no such value (NaN,
  // infinities and -0 it keeps as they are): both members then hold it.
  double step;
};

// GWDpre bounded by a description, snoww by the built-in "cannot be
// negative", cpool by a valid_min of 0.
constexpr char kDescription[] =
    "[variables.GWDpre]\nvalid_min = 1.5\nvalid_max = 2.5\n[variables.cpool]\nvalid_min = 0\n";

const Case kCases[] = {
    {"a negative subnormal counts as zero", "snoww", -0x1p-1074, nullptr, 0x1p-1074},
    {"also against a valid_min of 0", "cpool", -0x1p-1074, nullptr, 0x1p-1074},
    {"the smallest negative normal is negative", "snoww", -0x1p-1022,
     "below 0: an amount of water cannot be negative", 0x1p-1022},
    {"-0 is zero", "snoww", -0.0, nullptr, 0},
    {"exactly valid_min", "GWDpre", 1.5, nullptr, 0x1p-52},
    {"exactly valid_max", "GWDpre", 2.5, nullptr, -0x1p-51},
    {"just below valid_min", "GWDpre", 1.5 - 0x1p-52, "below valid_min 1.5", 0x1p-52},
    {"just above valid_max", "GWDpre", 2.5 + 0x1p-51, "above valid_max 2.5", -0x1p-51},
    {"NaN", "GWDpre", kNan, nullptr, 0},
    {"inf", "GWDpre", kInf, nullptr, 0},
    {"-inf", "snoww", -kInf, nullptr, 0},
};

// Zeros, GWDpre inside its bounds, and `value` for `name`.
std::vector<double> Record(const char* name, double value) {
  std::vector<double> values(kValueCount, 0.0);
  values[Index("GWDpre")] = 2;
  values[Index(name)] = value;
  return values;
}

TEST_F(BoundsRuleTest, CheckPerturbAndInflateAlike) {
  WriteText("bounds.toml", kDescription);
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    const std::string label = ValueLabel(static_cast<std::uintmax_t>(Index(c.name)));
    const std::string as_is = label + " is " + ExactText(c.value);

    // check: a finding in the rule's words, or none of bounds.
    Write("f.rst", Record(c.name, c.value));
    Outcome run = Tool({"check", "f.rst", "--description", "bounds.toml"});
    if (c.outside != nullptr) {
      EXPECT_EQ(run.out, "f.rst: " + as_is + ", " + c.outside + "\n");
    } else if (std::isfinite(c.value)) {
      EXPECT_EQ(run.out, "");
    } else {
      EXPECT_EQ(run.out, "f.rst: " + as_is + "\n");  // NaN and infinities: findings of their own
    }

    // perturb --bounds, with factors of exactly 1: the base refused in the
    // same words, or the member written.
    run = Tool({"perturb", "f.rst", "--members", "1", "--names", c.name, "--sd", "0", "--seed", "1",
                "--output", "m%d.rst", "--bounds", "--description", "bounds.toml", "--force"});
    if (c.outside != nullptr) {
      EXPECT_EQ(run.err, "restart-tool: f.rst: " + as_is + ", " + c.outside +
                             ", so --bounds cannot keep it inside\n");
    } else if (std::isfinite(c.value)) {
      EXPECT_EQ(run.status, 0) << run.err;
      EXPECT_EQ(Bytes("m1.rst"), Bytes("f.rst"));
    } else {
      EXPECT_EQ(run.err, "restart-tool: f.rst: " + as_is + ", which no factor perturbs\n");
    }

    // inflate by 2: the first member, within its bounds, would become the
    // value: refused in the same words, or inflated to it.
    Write("m0.rst", Record(c.name, c.step == 0 ? c.value : c.value + c.step));
    Write("m1.rst", Record(c.name, c.step == 0 ? c.value : c.value + 3 * c.step));
    run = Tool({"inflate", "m0.rst", "m1.rst", "--factor", "2", "--description", "bounds.toml"});
    const std::string refused = "restart-tool: m0.rst: " + std::string(c.name) + " would become " +
                                ExactText(c.value) + ", " + (c.outside ? c.outside : "") +
                                "; not inflated\n";
    if (c.outside != nullptr) {
      EXPECT_EQ(run.err.substr(0, refused.size()), refused);
    } else {
      EXPECT_EQ(run.status, 0) << run.err;
      EXPECT_EQ(Bits(Values("m0.rst")[Index(c.name)]), Bits(c.value));
    }
  }
}

}  // namespace
}  // namespace restart::cli
