// restart-tool perturb: the members of an ensemble from one base state,
// each chosen value multiplied by its own lognormal factor, reproducibly
// from a seed and alike on every system (restart/numerics/perturb.h).
#include <cmath>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "cli/command_options.h"
#include "cli/command_table.h"
#include "cli/description_option.h"
#include "cli/each_file.h"
#include "cli/output_template.h"
#include "cli/restart_io.h"
#include "restart/base/failures.h"
#include "restart/base/shown_field.h"
#include "restart/files/record_files.h"
#include "restart/files/restart_file.h"
#include "restart/files/whole_file.h"
#include "restart/numerics/perturb.h"
#include "restart/numerics/value_bounds.h"
#include "restart/record/value_labels.h"
#include "restart/record/variable_names.h"
#include "restart/text/exact_text.h"

namespace restart::cli {
namespace {

// More members than any ensemble needs: a typo such as 1000000000 would
// otherwise write files until the disk is full.
constexpr std::uint64_t kMaxMembers = 1000000;

// The relative standard deviations taken are below this: REL^2 must stay
// finite.
constexpr double kMaxRelativeSd = 1e154;

// Options that CLI11 fills through the shared pointer made in DeclarePerturb, then read by
// RunPerturb. The seed and the deviation stay text so that RunPerturb can parse them exactly and
// word its own errors.
struct PerturbOptions {
  std::string base;
  std::int64_t members = 0;  // signed: "-1" is refused, not taken as 2^64 - 1
  std::vector<std::string> names;
  std::string relative_sd;
  std::string seed;
  std::string output_template;
  bool force = false;
  // Set by the --per callback; value is the default.
  PerturbUnit per = PerturbUnit::kValue;
  bool couple_cn = false;
  bool bounds = false;
  // Left empty when --description is not given; ChosenDescription decides what that means.
  std::optional<std::string> description;
};

// The words --per takes. CLI::IsMember refuses any other word before the callback runs.
constexpr FormatName<PerturbUnit> kPerUnits[] = {
    {"value", PerturbUnit::kValue},
    {"layer", PerturbUnit::kLayer},
    {"group", PerturbUnit::kGroup},
};

// A seed: decimal digits only, 0 to 2^64 - 1.
std::uint64_t ParseSeed(const std::string& text) {
  // The seed is built digit by digit, with an overflow check before each step.
  std::uint64_t seed = 0;
  // The empty text is refused. The largest seed has 20 digits, so longer text cannot fit.
  bool fits = !text.empty() && text.size() <= 20;
  for (const char c : text) {
    if (c < '0' || c > '9') fits = false;
    if (!fits) break;
    const auto digit = static_cast<std::uint64_t>(c - '0');
    // The check is seed * 10 + digit > UINT64_MAX, rearranged so that it cannot wrap.
    // "18446744073709551615" passes, because at the last digit seed is 1844674407370955161, which
    // equals (MAX - 5) / 10. A last digit of 6 gives (MAX - 6) / 10 = 1844674407370955160, which
    // seed exceeds, so the text is refused.
    if (seed > (UINT64_MAX - digit) / 10) fits = false;
    seed = seed * 10 + digit;
  }
  if (!fits) {
    throw UsageError("--seed: \"" + ShownField(text) + "\" is not a whole number from 0 to " +
                     std::to_string(UINT64_MAX));
  }
  return seed;
}

Lognormal ParseRelativeSd(const std::string& text) {
  // The text is parsed exactly, without std::stod, so the same text gives the same double
  // everywhere.
  const ParsedValue parsed = ParseExactText(text);
  const Lognormal lognormal = LognormalOfRelativeSd(parsed.value);
  // The negated comparisons also refuse NaN, since any comparison with NaN is false. Sigma is
  // checked as well, because a finite REL below the limit is all the range checks vouch for.
  if (parsed.problem || !(parsed.value >= 0) || !(parsed.value < kMaxRelativeSd) ||
      !std::isfinite(lognormal.sigma)) {
    throw UsageError("--sd: \"" + ShownField(text) + "\" is not a relative standard deviation "
                     "(a number >= 0, below 1e154)");
  }
  return lognormal;
}

// True when there is a file (or anything else) at `path`; a path that
// cannot be looked at raises.
bool Exists(const std::string& path) {
  const RestartFileRead look = NamingFileFailure(
      path, [&] { return ReadWholeRestartFile(path, 0, StreamReads::kRefused); });
  // Every outcome except kNotFound counts as present, a file that is no restart file included, so
  // such a file is never overwritten without --force.
  return look.outcome != WholeReadOutcome::kNotFound;
}

// Creates the file of `member` at `path`, which must not exist: one that
// another program put there since the check is kept.
void CreateMember(const std::string& path, std::span<const double> values, std::uint64_t member) {
  NamingFileFailure(path, [&] {
    try {
      // EFileExists is caught only from here, where the path appeared after the check in
      // RunPerturb. It is reworded to name the member and the way out.
      CreateRecordFile(path, values);
    } catch (const EFileExists&) {
      throw ToolError(ShownField(path) + ": appeared since the check, so member " +
                      std::to_string(member) + " is not written; --force replaces it");
    }
  });
}

// Every argument and the base are checked, and no member's file may exist
// (without --force), before the first member is written. A member that
// fails is reported and leaves no file; the others are still written, and
// the status is then kExitError.
int RunPerturb(const PerturbOptions& options, CommandOutput& output) {
  // members is compared while still signed, so the cast below only ever sees 1 to kMaxMembers.
  if (options.members < 1 || static_cast<std::uint64_t>(options.members) > kMaxMembers) {
    throw UsageError("--members: " + std::to_string(options.members) + " is not from 1 to " +
                     std::to_string(kMaxMembers));
  }
  const auto members = static_cast<std::uint64_t>(options.members);
  // The template, seed, deviation and names are all checked before the base is read. A bad
  // argument is reported as a usage error without any file being touched.
  const OutputTemplate member_template(options.output_template);
  const std::uint64_t seed = ParseSeed(options.seed);
  const Lognormal lognormal = ParseRelativeSd(options.relative_sd);
  std::vector<int> chosen;
  try {
    chosen = ValueIndicesOfNames(options.names);
  } catch (const EUnknownName& unknown) {
    // The option is put in front of the message, so the user sees which argument held the unknown
    // name.
    throw UsageError("--names: " + unknown.Message());
  }

  const StateDescription description = ChosenDescription(options.description);
  // The plan points at the description only with --bounds; the description is a local declared
  // above, so it lives as long as the plan.
  const PerturbPlan plan{options.per, options.couple_cn, options.bounds ? &description : nullptr};

  const RestartValues base = ReadCompleteRecord(options.base);
  for (const int index : chosen) {
    // A base value that is NaN or infinite fails the whole run before any file is written.
    if (!std::isfinite(base.values[index])) {
      throw ToolError(ShownField(options.base) + ": " + ValueLabel(index) + " is " +
                      ExactText(base.values[index]) + ", which no factor perturbs");
    }
    if (!options.bounds) continue;
    // A factor keeps the value's sign and keeps zero zero: outside now,
    // outside for ever.
    const VariableDescription& variable = description.Variable(index);
    // The base value is checked against its variable's bounds, so a value already outside them is
    // refused here, before any member is drawn.
    if (const std::optional<OutOfBounds> outside = FindOutOfBounds(variable, base.values[index])) {
      throw ToolError(ShownField(options.base) + ": " + ValueLabel(index) + " is " +
                      ExactText(base.values[index]) + ", " + OutOfBoundsText(variable.kind, *outside) +
                      ", so --bounds cannot keep it inside");
    }
  }

  std::vector<std::string> paths;
  std::size_t existing = 0;
  std::string first_existing;
  // Members are numbered from 1, so "member%03d" starts at "member001".
  for (std::uint64_t member = 1; member <= members; ++member) {
    paths.push_back(member_template.PathOf(member));
    const std::string& path = paths.back();
    // A template that names BASE itself would overwrite the state every member is drawn from.
    if (SameFile(path, options.base)) {
      throw UsageError("--output: member " + std::to_string(member) + " would replace BASE (" +
                       ShownField(path) + ")");
    }
    // With --force nothing is looked at. Otherwise every existing file is counted, but only the
    // first is named.
    if (!options.force && Exists(path)) {
      if (existing++ == 0) first_existing = path;
    }
  }
  if (existing != 0) {
    // With three existing files, for example, this gives "<first> exists (and 2 more members'
    // files); --force replaces them".
    throw ToolError(ShownField(first_existing) + " exists" +
                    (existing > 1 ? " (and " + std::to_string(existing - 1) + " more members' files)"
                                  : std::string()) +
                    "; --force replaces them");
  }

  // Counts the calls of the callback below, from 1, and is used as the member number for its path.
  std::uint64_t member = 0;
  WrittenFiles written;
  // Maps each path to its member, so that the message about a linked path can name the earlier
  // member.
  std::map<std::string, std::uint64_t> member_of;  // of the paths written
  const std::size_t failed = ForEachFile(paths, "perturb", output, [&](const std::string& path) {
    ++member;
    // Two members' names of one file (links) would leave one member.
    if (const std::optional<std::string> earlier = written.TakenBefore(path)) {
      throw ToolError(ShownField(path) + ": same file as " + ShownField(*earlier) + " (member " +
                      std::to_string(member_of[*earlier]) + "), so member " +
                      std::to_string(member) + " is not written");
    }
    member_of[path] = member;
    // The factors depend on the seed and the member number alone, so one member that fails does
    // not change the others.
    const PerturbedMember perturbed =
        PerturbMember(base.values, chosen, lognormal, seed, member, plan);
    // refused_index marks the value that stopped the member. out_of_bounds tells whether --bounds
    // ran out of draws or the product was unusable.
    if (const std::optional<int> index = perturbed.refused_index) {
      const double value = base.values[*index];
      if (perturbed.out_of_bounds) {
        throw ToolError(ShownField(path) + ": no factor of " + std::to_string(kMaxBoundedDraws) +
                        " draws keeps " + ValueLabel(*index) + " (" + ExactText(value) +
                        ") within its bounds, so member " + std::to_string(member) +
                        " is not written");
      }
      throw ToolError(ShownField(path) + ": " + ValueLabel(*index) + " (" + ExactText(value) +
                      ") times its factor " + ExactText(perturbed.refused_factor) + " gives " +
                      ExactText(value * perturbed.refused_factor) + ", so member " +
                      std::to_string(member) + " is not written");
    }
    // With --force an existing file is replaced. Without it, CreateMember refuses a file that
    // appeared after the check.
    if (options.force) {
      ReplaceRecord(path, perturbed.values);
    } else {
      CreateMember(path, perturbed.values, member);
    }
    // Recorded only after a successful write, so a member that failed takes no path away from
    // later members.
    written.Written(path);
  });
  // Any member that failed makes the exit status kExitError, even though the others were written.
  return failed == 0 ? kExitSuccess : kExitError;
}

CommandRun DeclarePerturb(CLI::App& command) {
  // Shared because the option bindings, the --per callback and the run closure all keep pointers
  // to it after DeclarePerturb returns.
  auto options = std::make_shared<PerturbOptions>();
  AddFile(command, "BASE", options->base, CompleteRecordHelp("the ensemble's base state"))
      ->required();
  // Bound to a signed integer, so a negative count reaches RunPerturb's range check instead of
  // wrapping.
  command.add_option("--members", options->members, "Number of members N, 1 to 1000000")
      ->type_name("N")
      ->required();
  AddNames(command, options->names,
           "The values to perturb: names or patterns such as 'soil?c*' (* ? [a-z]), "
           "comma-separated",
           "PATTERN[,PATTERN...]")
      ->required();
  command.add_option("--sd", options->relative_sd,
                     "Relative standard deviation of the factors, such as 0.05 for 5 %")
      ->type_name("REL")
      ->required();
  command.add_option("--seed", options->seed, "Seed, a whole number from 0 to 2^64 - 1")
      ->type_name("S")
      ->required();
  AddFile(command, "-o,--output", options->output_template,
          "Member files: a name with one field for the member number 1..N, such as "
          "'ens/member%03d.rst' (%d, %5d or %05d; %% for a per cent sign)")
      ->type_name("TEMPLATE")
      ->required();
  command.add_flag("--force", options->force,
                   "Replace member files that exist (restart files of " + ValueCountText() +
                       " values only)");
  command
      .add_option_function<std::string>(
          "--per",
          [options](const std::string& name) {
            for (const FormatName<PerturbUnit>& unit : kPerUnits) {
              // There is no break, but the names are distinct, so at most one unit matches.
              if (unit.name == name) options->per = unit.format;
            }
          },
          "What shares a factor: value (default: each value its own), layer (layer n of every "
          "ten-layer group one factor) or group (each ten-layer group one factor); a variable in "
          "no group keeps its own")
      ->type_name("UNIT")
      ->check(CLI::IsMember({"value", "layer", "group"}));
  command.add_flag("--couple-cn", options->couple_cn,
                   "A nitrogen pool takes the factor of its carbon counterpart (leafn that of "
                   "leafc, soil1n3 that of soil1c3), so C:N ratios are kept");
  command.add_flag("--bounds", options->bounds,
                   "Keep every member inside the bounds of the description (values that cannot "
                   "be negative, valid_min, valid_max): a factor that would leave them is drawn "
                   "again");
  AddDescription(command, options->description);
  // ValueCountText, kValueCount + kGroupSize and kMaxBoundedDraws are put into the text, so the
  // footer follows those constants.
  command.footer(
      "Each chosen value of member m is multiplied by its own factor exp(mu + sigma z), z standard "
      "normal, sigma^2 = ln(1 + REL^2), mu = -sigma^2/2: mean 1, relative standard deviation REL, "
      "always positive, so no value changes sign and zero stays zero; the other values keep their "
      "exact bytes. The same BASE, options and seed give byte-identical members on every system, "
      "from these numbers:\n"
      "  Generator: SplitMix64. Each output adds 0x9E3779B97F4A7C15 to the 64-bit state x and "
      "gives z ^ (z >> 31), z = (y ^ (y >> 27)) * 0x94D049BB133111EB, y = (x ^ (x >> 30)) * "
      "0xBF58476D1CE4E5B9 (mod 2^64).\n"
      "  Streams: member m's seed is output m of the generator started at S; value k's (k = 0 for "
      "soilw1) is output k + 1 of the generator started at the member's seed; the value's draws "
      "are the outputs of the generator started at the value's seed. A value's factor thus "
      "depends on S, m and k alone.\n"
      "  Normal deviate (Marsaglia's polar method): draws x1, x2 give u = (x1 >> 11) * 2^-52 - 1, "
      "v = (x2 >> 11) * 2^-52 - 1, s = u*u + v*v; drawn again until 0 < s < 1; then z = u * "
      "sqrt(-2 ln(s) / s).\n"
      "  Shared factors come from a stream numbered as a value's: with --per layer, layer n of "
      "every ten-layer group takes stream " + ValueCountText() + " + n; with --per group, the "
      "g-th group of the record (0 for soilw) takes stream " +
      std::to_string(kValueCount + kGroupSize) + " + g + 1; a variable in no group keeps its "
      "own. With "
      "--couple-cn a nitrogen variable takes the stream of its carbon counterpart.\n"
      "  With --bounds, a factor that puts any value of its stream outside its bounds is drawn "
      "again: the stream's next normal deviate, up to " + std::to_string(kMaxBoundedDraws) +
      " draws (else the member fails).\n"
      "  Every step is an IEEE 754 operation rounded to nearest; sqrt is correctly rounded; exp "
      "and ln are the tool's own, from those operations alone; ln(1 + REL^2) is ln(u) * (REL^2 / "
      "(u - 1)) with u = 1 + REL^2, or REL^2 where u is 1.\n"
      "Spread: per value, the ten layers of a group get independent factors, so the group's sum "
      "spreads by about REL/sqrt(10) (REL/3.16) when its layers are alike; --per group gives the "
      "sum the whole REL.\n"
      "No member's file may exist unless --force is given, nor appear while the members are "
      "written (that member is refused and the file kept); two members' names of one file (a "
      "link) are refused. Each is written in one step, and a member that fails (a product that "
      "is no finite number, or a value that would become 0) is reported and leaves no file. Exit "
      "status 0 when every member is written, 2 otherwise.");
  // RunOver ties the shared options to RunPerturb and gives the run back to main, which calls it
  // when the command was parsed.
  return RunOver(options, RunPerturb);
}

}  // namespace

CommandEntry PerturbCommand() {
  // The name and the one-line help here are what main passes to add_subcommand.
  return {"perturb", "Write N ensemble members, chosen values times lognormal factors from a seed",
          DeclarePerturb};
}

}  // namespace restart::cli
