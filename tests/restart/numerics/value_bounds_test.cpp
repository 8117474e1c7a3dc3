/*
 * Checks how a value is judged against its variable's bounds and how those bounds are worded. The
 * variables come from a description that is parsed once. A bound is either the built-in floor of 0
 * for a kind that cannot be negative, or a valid_min or valid_max from the description; cpool's
 * valid_min replaces the floor. FindOutOfBounds and WithinBounds must agree, and OutOfBoundsText
 * words a breach in the terms of the variable's kind. BoundsSummary gives the one-line form, or
 * nothing when a variable has no bounds.
 */
#include "restart/numerics/value_bounds.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <string>

#include "restart/record/description_file.h"
#include "restart/record/variable_names.h"

namespace restart {
namespace {

constexpr double kNan = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// The bounds of one variable of each kind that matters: built in, from a
// description, and a valid_min of 0 that says what "cannot be negative" does.
const StateDescription& Described() {
  // Parsed on the first call and kept for the life of the program, so references returned by Of
  // stay valid across tests.
  static const StateDescription description = ParseDescription(
      "[variables.GWDpre]\nvalid_min = 1.5\nvalid_max = 2.5\n"
      "[variables.cpool]\nvalid_min = 0\n"
      "[variables.snoww]\nvalid_max = 500\n",
      "bounds.toml");
  return description;
}

const VariableDescription& Of(std::string_view name) {
  return Described().Variable(RequireValueIndex(name));
}

TEST(ValueBounds, WhereAValueLiesAndHowItIsSaid) {
  struct Case {
    const char* what;
    const char* name;
    double value;
    const char* outside;  // OutOfBoundsText, or null when inside
  };
  // Negative subnormals down to -0x0.fffffffffffffp-1022 count as zero, while -0x1p-1022 breaks
  // the floor. cpool's 0 is reported in the description's words rather than the kind's. NaN passes
  // every bound, infinities do not, and CFD accepts anything.
  const Case cases[] = {
      {"a negative subnormal counts as zero", "snoww", -0x1p-1074, nullptr},
      {"also against a valid_min of 0", "cpool", -0x1p-1074, nullptr},
      {"the largest negative subnormal", "snoww", -0x0.fffffffffffffp-1022, nullptr},
      {"the smallest negative normal does not", "snoww", -0x1p-1022,
       "below 0: an amount of water cannot be negative"},
      {"-0 is zero", "snoww", -0.0, nullptr},
      {"nor against valid_min 0", "cpool", -0.0, nullptr},
      {"a negative pool", "leafc", -5, "below 0: a carbon pool cannot be negative"},
      {"against valid_min 0, in its words", "cpool", -5, "below valid_min 0"},
      {"exactly valid_min", "GWDpre", 1.5, nullptr},
      {"exactly valid_max", "GWDpre", 2.5, nullptr},
      {"just below valid_min", "GWDpre", std::nextafter(1.5, 0.0), "below valid_min 1.5"},
      {"just above valid_max", "GWDpre", std::nextafter(2.5, 3.0), "above valid_max 2.5"},
      {"a valid_max beside the built-in minimum", "snoww", 500.5, "above valid_max 500"},
      {"NaN is inside every bound", "GWDpre", kNan, nullptr},
      {"inf lies above valid_max", "GWDpre", kInf, "above valid_max 2.5"},
      {"-inf below valid_min", "GWDpre", -kInf, "below valid_min 1.5"},
      {"-inf below 0", "snoww", -kInf, "below 0: an amount of water cannot be negative"},
      {"no bounds, no limit", "CFD", -kInf, nullptr},
      {"nor for inf", "CFD", kInf, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const VariableDescription& variable = Of(c.name);
    const std::optional<OutOfBounds> outside = FindOutOfBounds(variable, c.value);
    // WithinBounds must be true exactly when FindOutOfBounds finds nothing.
    EXPECT_EQ(WithinBounds(variable, c.value), c.outside == nullptr);
    if (c.outside == nullptr) {
      EXPECT_FALSE(outside);
      continue;
    }
    ASSERT_TRUE(outside);
    EXPECT_EQ(OutOfBoundsText(variable.kind, *outside), c.outside);
  }
}

TEST(ValueBounds, TheTooltipsLine) {
  struct Case {
    const char* name;
    std::optional<std::string> summary;
  };
  // Here GWDpre has only a valid_max, so its summary drops the lower end. CFD gets a valid_min
  // that it lacks when built in.
  const StateDescription described = ParseDescription(
      "[variables.GWDpre]\nvalid_max = 7\n[variables.CFD]\nvalid_min = -2\n", "tip.toml");
  // cpool's summary says valid from 0, not cannot be negative, because its 0 comes from the
  // description. snoww joins the built-in 0 to its valid_max.
  const Case cases[] = {
      {"snoww", "valid: 0 to 500"},  // built-in minimum, a valid_max
      {"leafc", "cannot be negative"},
      {"cpool", "valid: from 0"},  // a valid_min of its own, however alike
      {"GWDpre", "valid: 1.5 to 2.5"},
      {"NH41", "cannot be negative"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(BoundsSummary(Of(c.name)), c.summary);
  }
  EXPECT_EQ(BoundsSummary(described.Variable(RequireValueIndex("GWDpre"))), "valid: up to 7");
  EXPECT_EQ(BoundsSummary(described.Variable(RequireValueIndex("CFD"))), "valid: from -2");
  EXPECT_EQ(BoundsSummary(BuiltInDescription().Variable(RequireValueIndex("CFD"))), std::nullopt);
}

}  // namespace
}  // namespace restart
