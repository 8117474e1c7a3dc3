// Runs the real restart-tool's spin-up and ensemble commands (check,
// byteswap, set --scale and --add, perturb, drift) on files in a private
// folder and checks their output, exit status and the files' bytes.
#include <gtest/gtest.h>

#include <fcntl.h>
#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

#include <algorithm>
#include <bit>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <limits>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "restart/base/byte_order.h"
#include "restart/numerics/perturb.h"
#include "restart/record/record_layout.h"
#include "restart/record/variable_names.h"
#include "restart/text/exact_text.h"
#include "tests/cli/tool_folder_test.h"
#include "tests/support/file_test_support.h"
#include "tests/support/real_looking_record.h"
#include "tests/support/run_program.h"

namespace restart::cli {
namespace {

namespace fs = std::filesystem;
using restart::testing::NamesIn;
using restart::testing::RealLookingRecord;

// Non-finite values planted into otherwise good records, so that check and perturb have a NaN or
// an infinity to report; each case expects its own exact message for them.
constexpr double kNan = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// Adds nothing of its own: Tool, Write, WriteText, Bytes, Values, Slurp, Path, Index, Bits and
// folder_ all come from ToolFolderTest, so each test gets a fresh folder and the tool runs as its
// own process there.
class EnsembleTest : public ToolFolderTest {};

// Takes the vector by value and returns the changed copy, so the caller's record stays as it was
// and calls can nest, as With(With(record, "snoww", kInf), ...) does for two planted values.
std::vector<double> With(std::vector<double> values, std::string_view name, double value) {
  values[Index(name)] = value;
  return values;
}

// Reverses the bytes of every value, turning the little-endian record into the copy a big-endian
// machine would have written; check should then say the file looks like the other byte order.
std::vector<double> Swapped(std::vector<double> values) {
  for (double& value : values) value = ByteSwapped(value);
  return values;
}

// perturb's help holds what another program needs to make the same members.
TEST_F(EnsembleTest, HelpOfEachCommand) {
  // Each command's help must start with its own usage line; set is left out of this loop and
  // checked below for its two option forms instead.
  for (const char* command : {"check", "byteswap", "perturb", "drift"}) {
    SCOPED_TRACE(command);
    const Outcome run = Tool({command, "--help"});
    EXPECT_EQ(run.status, 0);
    EXPECT_NE(run.out.find(std::string("Usage: restart-tool ") + command + " [OPTIONS]"),
              std::string::npos)
        << run.out;
  }
  // Only the presence of each constant and formula is checked, not where it stands, so the help's
  // wording can change while the numbers another program needs to rebuild the same members stay in
  // it.
  const std::string perturb = Tool({"perturb", "--help"}).out;
  for (const char* part : {"0x9E3779B97F4A7C15", "0xBF58476D1CE4E5B9", "0x94D049BB133111EB",
                           "output k + 1", "(x1 >> 11) * 2^-52 - 1", "sqrt(-2 ln(s) / s)",
                           "sigma^2 = ln(1 + REL^2)", "mu = -sigma^2/2"}) {
    EXPECT_NE(perturb.find(part), std::string::npos) << part;
  }
  const std::string set = Tool({"set", "--help"}).out;
  EXPECT_NE(set.find("--scale PATTERN=FACTOR"), std::string::npos) << set;
  EXPECT_NE(set.find("--add PATTERN=DELTA"), std::string::npos) << set;
}

// Status 0 means no findings and 1 means findings; each finding is one line on standard output,
// prefixed with the file's name, and nothing goes to standard error.
TEST_F(EnsembleTest, CheckFindingsPerFile) {
  const std::vector<double> record = RealLookingRecord();
  std::vector<double> longer = record;
  longer.push_back(1);
  struct Case {
    const char* what;
    std::vector<double> values;
    // How many extra bytes Write appends after the whole values, which check must report as
    // trailing.
    std::size_t trailing;
    int status;
    std::string out;  // after "f.rst: " on each line
  };
  // Counts are against kValueCount, 361: short drops two values (359), long adds one (362). Rows
  // are 1-based, so dz_zoneCAPIL_unsat is row 361, the last. An all-zero value reads the same in
  // either byte order, which is why the big-endian finding counts only the 338 non-zero values and
  // the all-zero file passes.
  const Case cases[] = {
      {"an exact file", record, 0, 0, ""},
      {"an all-zero file is fine", std::vector<double>(kValueCount, 0.0), 0, 0, ""},
      {"short", std::vector<double>(record.begin(), record.end() - 2), 0, 1,
       "f.rst: 359 values, 2 fewer than 361\n"},
      {"empty", {}, 0, 1, "f.rst: 0 values, 361 fewer than 361\n"},
      {"long", longer, 0, 1, "f.rst: 362 values, 1 more than 361\n"},
      {"trailing bytes", record, 1, 1, "f.rst: 1 trailing byte after the last whole value\n"},
      {"NaN", With(record, "soilw3", kNan), 0, 1, "f.rst: soilw3 (row 3) is nan\n"},
      {"infinities", With(With(record, "snoww", kInf), "dz_zoneCAPIL_unsat", -kInf), 0, 1,
       "f.rst: snoww (row 11) is inf\n"
       "f.rst: dz_zoneCAPIL_unsat (row 361) is -inf\n"},
      {"a big-endian copy", Swapped(record), 0, 1,
       "f.rst: 305 of 338 non-zero values look like the other byte order: implausible as "
       "little-endian doubles, plausible with their bytes reversed (restart-tool byteswap "
       "converts the file)\n"},
  };
  // All cases rewrite the same f.rst, so each run sees only its own case's bytes.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Write("f.rst", c.values, c.trailing);
    const Outcome run = Tool({"check", "f.rst"});
    EXPECT_EQ(run.status, c.status);
    EXPECT_EQ(run.out, c.out);
    EXPECT_EQ(run.err, "");
  }
}

TEST_F(EnsembleTest, CheckFindsGarbageAndValuesOutOfBounds) {
  const std::vector<double> record = RealLookingRecord();
  // The record as 722 floats, twice over, read as 361 doubles.
  std::vector<double> singles;
  for (std::size_t k = 0; k < 2 * record.size(); k += 2) {
    // Widened to 64 bits before the shift so that moving it into the upper half by 32 keeps every
    // bit.
    const auto single = [&](std::size_t i) {
      return std::uint64_t{std::bit_cast<std::uint32_t>(static_cast<float>(record[i % record.size()]))};
    };
    // Float k goes in the low half and float k + 1 in the high half, so a little-endian file holds
    // them in their own order, as a file of single-precision values would.
    singles.push_back(std::bit_cast<double>(single(k + 1) << 32 | single(k)));
  }
  // A valid_max for the soilw group that applies only when the file is passed with --description.
  WriteText("bounds.toml", "[groups.soilw]\nvalid_max = 0.5\n");
  struct Case {
    const char* what;
    std::vector<double> values;
    std::vector<std::string> options;
    int status;
    std::string out;
  };
  // Negative carbon and water are refused with no description at all; valid_max needs one, as the
  // last case shows by letting 0.75 pass without it. soil1c1 is row 99 because rows count from 1.
  const Case cases[] = {
      {"a negative soil pool", With(record, "soil1c1", -5), {}, 1,
       "f.rst: soil1c1 (row 99) is -5, below 0: a carbon pool cannot be negative\n"},
      {"negative water", With(record, "snoww", -1), {}, 1,
       "f.rst: snoww (row 11) is -1, below 0: an amount of water cannot be negative\n"},
      {"above valid_max", With(record, "soilw2", 0.75), {"--description", "bounds.toml"}, 1,
       "f.rst: soilw2 (row 2) is 0.75, above valid_max 0.5\n"},
      {"no valid_max without the description", With(record, "soilw2", 0.75), {}, 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Write("f.rst", c.values);
    // The options follow the file name, so one Case table serves runs with and without
    // --description.
    std::vector<std::string> arguments = {"check", "f.rst"};
    arguments.insert(arguments.end(), c.options.begin(), c.options.end());
    const Outcome run = Tool(arguments);
    EXPECT_EQ(run.status, c.status);
    EXPECT_EQ(run.out, c.out);
    EXPECT_EQ(run.err, "");
  }
  // The count is that of the values implausible as doubles: most of them.
  Write("f.rst", singles);
  const Outcome run = Tool({"check", "f.rst"});
  EXPECT_EQ(run.status, 1);
  const std::string_view out = run.out;
  // Only the leading digit of the count is pinned, and the end fixes its total at 361, so the test
  // does not hang on the exact number of values the tool calls implausible.
  EXPECT_TRUE(out.starts_with("f.rst: does not look like a restart record: 3")) << out;
  EXPECT_TRUE(out.ends_with(" of 361 values implausible (random bytes, text or single-precision "
                            "values?)\n"))
      << out;
}

TEST_F(EnsembleTest, CheckOfManyFilesGoesOnAfterOneThatCannotBeRead) {
  const std::vector<double> record = RealLookingRecord();
  Write("good.rst", record);
  Write("nan.rst", With(record, "cpool", kNan));
  // A folder named like a restart file, so that check meets a path that exists but cannot be read
  // as a file.
  fs::create_directories(Path("folder.rst"));
  // A file that cannot be read goes to standard error and does not stop the others: good.rst
  // passes, nan.rst still gets its finding, and the status is 2.
  Outcome run = Tool({"check", "good.rst", "missing.rst", "nan.rst", "folder.rst"});
  EXPECT_EQ(run.status, 2);  // over the findings' 1
  EXPECT_EQ(run.out, "nan.rst: cpool (row 139) is nan\n");
  EXPECT_EQ(run.err, "restart-tool: missing.rst: File not found\n"
                     "restart-tool: folder.rst: Access denied\n");

  // The JSON form lists findings only, one object each with the file, a kind and the same text as
  // the plain line; clean files add nothing.
  run = Tool({"check", "good.rst", "nan.rst", "--format", "json"});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out,
            "[\n  {\"file\": \"nan.rst\", \"kind\": \"nan\", \"finding\": \"cpool (row 139) is nan\"}\n]\n");
  // With no finding the JSON output is an empty array rather than nothing, so a reader can always
  // parse it.
  run = Tool({"check", "good.rst", "--format", "json"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, "[]\n");
}

TEST_F(EnsembleTest, ByteswapTwiceGivesTheOriginalBytes) {
  // Every kind of pattern: NaNs with payloads, subnormals, zeros of both
  // signs, and more values than a record.
  std::vector<double> values = RealLookingRecord();
  // Five odd bit patterns on top of the 361 values make 366 values, so byteswap must work on any
  // whole count, not only on a record's.
  for (const std::uint64_t bits : std::vector<std::uint64_t>{0x7FF4000000000001, 0xFFF8000000000000, 1,
                                                             0x8000000000000000, 0x0123456789ABCDEF}) {
    values.push_back(std::bit_cast<double>(bits));
  }
  Write("le.rst", values);
  // A successful swap prints nothing on either stream.
  Outcome run = Tool({"byteswap", "le.rst", "--output", "be.rst"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out + run.err, "");
  const std::vector<unsigned char> original = Bytes("le.rst");
  const std::vector<unsigned char> swapped = Bytes("be.rst");
  ASSERT_EQ(swapped.size(), original.size());
  // The loop walks the file in chunks of kRecordSize bytes and expects each chunk reversed within
  // itself: byte i of the output is byte kRecordSize - 1 - i of the input.
  for (std::size_t at = 0; at < original.size(); at += kRecordSize) {
    for (int i = 0; i < kRecordSize; ++i) {
      ASSERT_EQ(swapped[at + i], original[at + kRecordSize - 1 - i]) << at;
    }
  }
  // -o is the short form of --output; a second swap must give back the original bytes exactly, NaN
  // payloads and the negative zero included, since the comparison is on raw bytes.
  run = Tool({"byteswap", "be.rst", "-o", "back.rst"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(Bytes("back.rst"), original);

  // In place, and back.
  Write("rec.rst", RealLookingRecord());
  const std::vector<unsigned char> record = Bytes("rec.rst");
  // Output and input may be the same file; the first swap must change the bytes and the second
  // must restore them.
  EXPECT_EQ(Tool({"byteswap", "rec.rst", "-o", "rec.rst"}).status, 0);
  EXPECT_NE(Bytes("rec.rst"), record);
  EXPECT_EQ(Tool({"byteswap", "rec.rst", "-o", "rec.rst"}).status, 0);
  EXPECT_EQ(Bytes("rec.rst"), record);
}

TEST_F(EnsembleTest, ByteswapRefusals) {
  // Three bytes after the last whole value, which byteswap must refuse rather than swap.
  Write("frag.rst", RealLookingRecord(), 3);
  // "keep me\n" is 8 bytes, one whole value, which is why its refusal below says "holds 1 values".
  std::ofstream(Path("notes.txt"), std::ios::binary) << "keep me\n";
  Write("rec.rst", RealLookingRecord());
  struct Case {
    std::vector<std::string> arguments;
    std::string err;
  };
  // Every refusal exits with 2 and names the offending file; a target that is not a record of
  // exactly 361 values is not replaced, so notes.txt keeps its text.
  const Case cases[] = {
      {{"byteswap", "frag.rst", "-o", "out.rst"},
       "frag.rst: trailing bytes after the last whole value (3), which no byte order makes a "
       "value; not swapped\n"},
      {{"byteswap", "rec.rst", "-o", "notes.txt"},
       "notes.txt: holds 1 values; only a file of exactly 361 values is replaced\n"},
      {{"byteswap", "missing.rst", "-o", "out.rst"}, "missing.rst: File not found\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments[1]);
    const Outcome run = Tool(c.arguments);
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.err, "restart-tool: " + c.err);
  }
  // Without --output byteswap has nowhere to write and exits with 2.
  EXPECT_EQ(Tool({"byteswap", "rec.rst"}).status, 2);  // --output is required
  // No refused run created or removed anything: out.rst never appears and the three files written
  // above remain.
  EXPECT_EQ(NamesIn(folder_), (std::set<std::string>{"frag.rst", "notes.txt", "rec.rst"}));
}

// Each changed value is one operation, worked out by hand in binary; the
// options apply in the order given, whatever option each is.
TEST_F(EnsembleTest, SetScaleAndAddExactInTheOrderGiven) {
  // Value k is k / 4, all exact in binary, so every expected result below is one correctly rounded
  // operation on a known number.
  std::vector<double> record(kValueCount);
  for (int k = 0; k < kValueCount; ++k) record[k] = k / 4.0;  // soil1c1 (value 98) is 24.5
  Write("a.rst", record);
  Write("b.rst", record);
  // Two files get the same changes. The options run left to right: soil1c1 is set to 0.1 and then
  // tripled. "?" stands for one character, so soil[12]c1? takes soil1c10 and soil2c10 but not
  // soil1c1, and soil?c2 takes soil1c2 to soil4c2.
  const Outcome run = Tool({"set", "a.rst", "b.rst", "--assign", "soil1c1=0.1", "--scale", "soil1c1=3",
                        "--scale", "soil[12]c1?=0.5", "--add", "soil?c2=0.25", "--scale",
                        "snoww=-1", "--add", "canopyw=-2.75"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out + run.err, "");
  // Expected values are kept as bit patterns so that a last-bit rounding difference or a zero of
  // the wrong sign fails the test.
  std::vector<std::uint64_t> expected;
  for (const double v : record) expected.push_back(Bits(v));
  // Had --scale run before --assign, soil1c1 would be plain 0.1; 0.1 * 3 rounding to the next
  // double above 0.3 shows the order given was kept.
  expected[Index("soil1c1")] = 0x3FD3333333333334;         // 0.1 * 3 = 0.30000000000000004
  expected[Index("soil1c10")] = Bits(107 / 4.0 * 0.5);     // 26.75 / 2 = 13.375
  expected[Index("soil2c10")] = Bits(117 / 4.0 * 0.5);     // 29.25 / 2 = 14.625
  expected[Index("soil1c2")] = Bits(24.75 + 0.25);         // 25
  expected[Index("soil2c2")] = Bits(27.25 + 0.25);         // 27.5
  expected[Index("soil3c2")] = Bits(29.75 + 0.25);         // 30
  expected[Index("soil4c2")] = Bits(32.25 + 0.25);         // 32.5
  expected[Index("snoww")] = Bits(-2.5);                   // 2.5 * -1
  expected[Index("canopyw")] = 0;                          // 2.75 + -2.75 is +0, not -0
  // Both files must hold the same bits; a pattern applies to every file named.
  for (const char* name : {"a.rst", "b.rst"}) {
    SCOPED_TRACE(name);
    std::vector<std::uint64_t> got;
    for (const double v : Values(name)) got.push_back(Bits(v));
    EXPECT_EQ(got, expected);
  }
}

TEST_F(EnsembleTest, SetScaleRefusals) {
  std::vector<double> record = RealLookingRecord();
  Write("a.rst", record);
  Write("b.rst", With(record, "soil1c3", kNan));
  Write("c.rst", With(record, "soil1c4", 1e300));
  const std::vector<unsigned char> a = Bytes("a.rst");
  const std::vector<unsigned char> b = Bytes("b.rst");
  const std::vector<unsigned char> c = Bytes("c.rst");
  const std::string see = "; see restart-tool set --help\n";
  struct Case {
    std::vector<std::string> arguments;
    std::string err;
  };
  // Each of these is refused before any file is touched, exits with 2 and leaves a.rst byte for
  // byte as it was. Errors in the factor or delta itself carry no pointer to the help.
  const Case usage[] = {
      {{"set", "a.rst", "--scale", "soil9c*=2"}, "--scale: no name matches \"soil9c*\"" + see},
      {{"set", "a.rst", "--add", "soilw11=1"},
       "--add: unknown name \"soilw11\" (did you mean soilw1 or soilw10?)" + see},
      {{"set", "a.rst", "--scale", "soilw1"}, "--scale: \"soilw1\" is not of the form PATTERN=FACTOR" + see},
      {{"set", "a.rst", "--scale", "soilw1=x"}, "factor \"x\" of soilw1 is not a number\n"},
      {{"set", "a.rst", "--add", "soilw1=inf"}, "delta \"inf\" of soilw1 is not finite\n"},
  };
  for (const Case& c : usage) {
    SCOPED_TRACE(::testing::PrintToString(c.arguments));
    const Outcome run = Tool(c.arguments);
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.err, "restart-tool: " + c.err);
    EXPECT_EQ(Bytes("a.rst"), a);
  }
  // A result that is NaN or infinite leaves its file as it was; the others
  // are still set.
  const Outcome run = Tool({"set", "a.rst", "b.rst", "c.rst", "--scale", "soil1c*=1e10"});
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.err,
            "restart-tool: b.rst: soil1c3 (nan) * 1e+10 gives nan, so the file is left as it was\n"
            "restart-tool: c.rst: soil1c4 (1e+300) * 1e+10 gives inf, so the file is left as it was\n");
  EXPECT_EQ(Bytes("b.rst"), b);
  EXPECT_EQ(Bytes("c.rst"), c);
  EXPECT_EQ(Values("a.rst")[Index("soil1c1")], record[Index("soil1c1")] * 1e10);
  // No temporary or partial file is left in the folder by the files that were refused.
  EXPECT_EQ(NamesIn(folder_), (std::set<std::string>{"a.rst", "b.rst", "c.rst"}));
  // A product that underflows to 0 loses the value unsaid: refused too, as
  // perturb refuses it; a factor of 0 still zeroes.
  Write("d.rst", With(record, "soil1c5", 1e-300));
  const std::vector<unsigned char> d = Bytes("d.rst");
  const Outcome underflow = Tool({"set", "d.rst", "--scale", "soil1c*=1e-100"});
  EXPECT_EQ(underflow.status, 2);
  EXPECT_EQ(underflow.err, "restart-tool: d.rst: soil1c5 (1e-300) * 1e-100 gives 0, so the file "
                           "is left as it was\n");
  EXPECT_EQ(Bytes("d.rst"), d);
  // A factor of exactly 0 asks for zero, so it is carried out rather than refused.
  EXPECT_EQ(Tool({"set", "d.rst", "--scale", "soil1c*=0"}).status, 0);
  EXPECT_EQ(Values("d.rst")[Index("soil1c5")], 0.0);
}

// The base of the golden: a spun-up state with a negative value and an
// empty pool among the chosen ones.
std::vector<double> PerturbBase() {
  // soilw1 is set negative so the golden also shows that a factor keeps a negative value negative.
  return With(RealLookingRecord(), "soilw1", -0.31);
}

// Member 1 of `perturb --seed 20 --sd 0.05` on PerturbBase, worked out
// apart from the tool by the numbers its --help gives: the SplitMix64
// streams, the polar method, sigma^2 = ln(1.0025) and each factor
// exp(mu + sigma z), with exp and ln in 113-bit arithmetic rounded once to
// double (as the tool's own, correctly rounded, give them), then one
// rounded product. Every chosen value but the empty leafc_transfer changes;
// nothing else does.
struct GoldenValue {
  // The chosen variable's name, looked up with Index.
  const char* name;
  // The exact bit pattern member 1 must hold for it.
  std::uint64_t bits;
};
// Every factor is positive, so each golden value keeps its base's sign: soilw1 stays negative.
constexpr GoldenValue kGoldenMember1[] = {
    {"soilw1", 0xBFD65EECF003F370},         // -0.31 * 1.12756062904503 (z 2.4276)
    {"leafc", 0x408A7616EF837045},          // 821.997 * 1.0301268727539357 (z 0.6190)
    {"leafc_storage", 0x408AB52A8679FF2D},  // 822.80925 * 1.0386924603802932 (z 0.7847)
    {"soil1c1", 0x408B519B1351C5B8},        // 891.8505 * 0.98020993478461393 (z -0.3750)
    {"soil1c2", 0x408C4A538629411A},        // 892.66275 * 1.0141464771951505 (z 0.3061)
    {"soil1c3", 0x408E9A36ADAB6F7A},        // 893.475 * 1.0960314484860876 (z 1.8600)
    {"soil1c4", 0x408F8242759C64B4},        // 894.28725 * 1.1274704530200017 (z 2.4260)
    {"soil1c5", 0x408E245B34DB0CA7},        // 895.0995 * 1.0775835920005812 (z 1.5203)
    {"soil1c6", 0x408D5B443048E5FF},        // 895.91175 * 1.048550033215738 (z 0.9737)
    {"soil1c7", 0x408C1B84582F279D},        // 896.724 * 1.0030283803299676 (z 0.0855)
    {"soil1c8", 0x408C1F02017F97D5},        // 897.53625 * 1.0026068355684701 (z 0.0771)
    {"soil1c9", 0x408CFB50D92492E5},        // 898.3485 * 1.0323549008732684 (z 0.6622)
    {"soil1c10", 0x408B91B15C95C0EF},       // 899.16075 * 0.98115003615657803 (z -0.3559)
};

TEST_F(EnsembleTest, PerturbFirstMemberMatchesTheGolden) {
  const std::vector<double> base = PerturbBase();
  Write("base.rst", base);
  fs::create_directories(Path("ens"));
  // Names are a comma-separated list of patterns; %03d gives member001.rst to member003.rst.
  const Outcome run = Tool({"perturb", "base.rst", "--members", "3", "--names", "soilw1,leafc*,soil1c*",
                        "--sd", "0.05", "--seed", "20", "--output", "ens/member%03d.rst"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out + run.err, "");
  EXPECT_EQ(NamesIn(Path("ens")),
            (std::set<std::string>{"member001.rst", "member002.rst", "member003.rst"}));

  const std::vector<double> member = Values("ens/member001.rst");
  ASSERT_EQ(member.size(), base.size());
  // Marks the golden rows; every row left unmarked must come out bitwise as in the base.
  std::vector<bool> golden(kValueCount, false);
  for (const GoldenValue& value : kGoldenMember1) {
    SCOPED_TRACE(value.name);
    const int k = Index(value.name);
    golden[k] = true;
    EXPECT_EQ(Bits(member[k]), value.bits) << std::hex << Bits(member[k]);
    // A factor of exp(...) is positive, so no chosen value may change sign.
    EXPECT_EQ(std::signbit(member[k]), std::signbit(base[k]));
  }
  for (int k = 0; k < kValueCount; ++k) {
    if (!golden[k]) {
      EXPECT_EQ(Bits(member[k]), Bits(base[k])) << kVariableNames[k];
    }
  }
  // leafc_transfer is matched by leafc* but is 0, and 0 times any finite factor is 0, which is why
  // it has no golden entry.
  EXPECT_EQ(Bits(member[Index("leafc_transfer")]), 0u);  // chosen, and zero stays zero

  // The other members differ from it and from each other in the chosen
  // values only.
  const std::vector<double> second = Values("ens/member002.rst");
  // Member 2 draws a different factor for soil1c1, while cpool, not chosen, keeps the base's bits.
  EXPECT_NE(second[Index("soil1c1")], member[Index("soil1c1")]);
  EXPECT_EQ(Bits(second[Index("cpool")]), Bits(base[Index("cpool")]));
}

TEST_F(EnsembleTest, PerturbNeverReplacesWithoutForceAndWritesNoPartialMember) {
  Write("base.rst", PerturbBase());
  fs::create_directories(Path("ens"));
  const std::vector<std::string> perturb = {"perturb", "base.rst", "--members", "4", "--names",
                                            "soil1c*", "--sd", "0.1", "--seed", "1",
                                            "--output", "ens/m%d.rst"};
  // m3.rst already exists, so perturb without --force refuses the whole run before writing any
  // member: the folder still holds only m3.rst, unchanged.
  Write("ens/m3.rst", RealLookingRecord());
  const std::vector<unsigned char> existing = Bytes("ens/m3.rst");
  Outcome run = Tool(perturb);
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.err, "restart-tool: ens/m3.rst exists; --force replaces them\n");
  EXPECT_EQ(NamesIn(Path("ens")), std::set<std::string>{"m3.rst"});
  EXPECT_EQ(Bytes("ens/m3.rst"), existing);

  // With --force all four members are written and m3.rst is replaced by member 3.
  std::vector<std::string> forced = perturb;
  forced.push_back("--force");
  run = Tool(forced);
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(NamesIn(Path("ens")), (std::set<std::string>{"m1.rst", "m2.rst", "m3.rst", "m4.rst"}));
  EXPECT_NE(Bytes("ens/m3.rst"), existing);
  // The same seed gives the same members.
  const std::vector<unsigned char> first = Bytes("ens/m1.rst");
  // The same arguments and seed write the same bytes again, so a run can be repeated or checked.
  EXPECT_EQ(Tool(forced).status, 0);
  EXPECT_EQ(Bytes("ens/m1.rst"), first);

  // --force replaces restart files only; the member that fails leaves no
  // file, the others are written.
  fs::remove_all(Path("ens"));
  fs::create_directories(Path("ens"));
  std::ofstream(Path("ens/m2.rst"), std::ios::binary) << "notes\n";
  run = Tool(forced);
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.err, "restart-tool: ens/m2.rst: holds 0 values; "
                     "only a file of exactly 361 values is replaced\n");
  EXPECT_EQ(NamesIn(Path("ens")), (std::set<std::string>{"m1.rst", "m2.rst", "m3.rst", "m4.rst"}));
  EXPECT_EQ(Slurp("ens/m2.rst"), "notes\n");
}

// Creates `path` with `text` unless something has that name already, as
// another program's cp would make a file.
bool CreateNew(const fs::path& path, const std::string& text) {
#ifdef _WIN32
  // _O_EXCL makes creation fail if the name exists in any form, so this never overwrites a member
  // perturb has written; a failure returns false and the write's result is ignored.
  const int fd = ::_wopen(path.wstring().c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY,
                          _S_IREAD | _S_IWRITE);
  if (fd < 0) return false;
  (void)!::_write(fd, text.data(), static_cast<unsigned>(text.size()));
  ::_close(fd);
#else
  // O_EXCL makes creation fail if the name exists, so a member file that perturb has already
  // written is never overwritten; false tells the caller the file was not made.
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
  if (fd < 0) return false;
  (void)!::write(fd, text.data(), text.size());
  ::close(fd);
#endif
  return true;
}

// perturb's members, "ens/m1.rst" to "ens/m<count>.rst".
std::vector<std::string> PerturbMembers(int count) {
  // Seed 1 and sd 0.1 on soil1c*, the same run as the force test, with only the member count
  // varying.
  return {"perturb", "base.rst", "--members", std::to_string(count), "--names", "soil1c*",
          "--sd", "0.1", "--seed", "1", "--output", "ens/m%d.rst"};
}

// A member's file that another program makes while perturb runs (after
// its check that none exists), a restart file of someone's, is kept, and
// that member refused.
TEST_F(EnsembleTest, PerturbKeepsAFileThatAppearsWhileItRuns) {
  Write("base.rst", PerturbBase());
  fs::create_directories(Path("ens"));
  // A hundred members keep the tool busy long enough that, once m1.rst exists, m100.rst is very
  // likely not written yet.
  constexpr int kMembers = 100;
  const std::vector<std::string> perturb = PerturbMembers(kMembers);
  const std::string last = "ens/m" + std::to_string(kMembers) + ".rst";
  // A restart file of someone's, which a replace would take.
  const std::vector<unsigned char> record = restart::testing::FileOfValues(RealLookingRecord());
  const std::string theirs(record.begin(), record.end());
  std::optional<Outcome> run;
  // The tool runs on its own thread so this thread can make the file meanwhile; run is set inside
  // and read only after join.
  std::thread tool([&] { run = Tool(perturb); });
  // Once the first member is there, the check is past and the last member
  // is far from written: it appears now, as another program's cp would.
  bool made = false;
  // Polls up to 20000 times every 500 microseconds, about 10 seconds in all, and makes the file as
  // soon as the first member shows the existence check is over.
  for (int wait = 0; wait < 20000 && !made; ++wait) {
    if (fs::exists(Path("ens/m1.rst"))) {
      // CreateNew fails if the tool has already written the last member, leaving made false.
      made = CreateNew(Path(last), theirs);
      break;
    }
    std::this_thread::sleep_for(std::chrono::microseconds(500));
  }
  tool.join();
  // Losing the race says nothing about the tool, so the test is skipped rather than failed.
  if (!made) GTEST_SKIP() << "the run was over before the file could appear";
  EXPECT_EQ(run->status, 2);
  EXPECT_EQ(run->err, "restart-tool: " + last + ": appeared since the check, so member " +
                          std::to_string(kMembers) + " is not written; --force replaces it\n");
  // Their file is kept byte for byte, and the folder holds 100 names: members 1 to 99 plus theirs.
  EXPECT_EQ(Slurp(last), theirs);
  EXPECT_EQ(NamesIn(Path("ens")).size(), static_cast<std::size_t>(kMembers));
}

// Two members' names of one file (a link) would leave one member: the
// second is refused, with --force too.
TEST_F(EnsembleTest, PerturbWritesEachFileOnce) {
  Write("base.rst", PerturbBase());
  // The error_code overload turns a system without symbolic links into a skip instead of an
  // exception.
  std::error_code no_links;
  fs::create_directories(Path("ens"));
  // The link's target "m1.rst" is relative, so it resolves inside ens and m2.rst names member 1's
  // file.
  fs::create_symlink("m1.rst", Path("ens/m2.rst"), no_links);
  if (no_links) GTEST_SKIP() << "no symbolic links here";
  std::vector<std::string> two = PerturbMembers(3);
  // Runs first without and then with --force; removing m1.rst and m3.rst after each leaves only
  // the dangling link, so both runs start alike.
  for (const bool force : {false, true}) {
    SCOPED_TRACE(force ? "--force" : "without --force");
    if (force) two.push_back("--force");
    const Outcome linked = Tool(two);
    EXPECT_EQ(linked.status, 2);
    EXPECT_EQ(linked.err, "restart-tool: ens/m2.rst: same file as ens/m1.rst (member 1), so "
                          "member 2 is not written\n");
    // Members 1 and 3 are written and the link stays in place.
    EXPECT_EQ(NamesIn(Path("ens")), (std::set<std::string>{"m1.rst", "m2.rst", "m3.rst"}));
    fs::remove(Path("ens/m1.rst"));
    fs::remove(Path("ens/m3.rst"));
  }
}

// A member whose product overflows is reported and leaves no file; the
// members whose factor is below 1 are written.
TEST_F(EnsembleTest, AMemberThatFailsLeavesNoFile) {
  constexpr double kMax = std::numeric_limits<double>::max();
  Write("base.rst", With(PerturbBase(), "cpool", kMax));
  // The expected outcome is worked out with the same MemberFactor the tool uses, seed 9: a factor
  // below 1 keeps the largest double finite, and any other factor is expected to overflow to inf
  // with the message built here.
  const Lognormal lognormal = LognormalOfRelativeSd(1);
  std::set<std::string> written;
  std::string err;
  for (std::uint64_t member = 1; member <= 6; ++member) {
    const double factor = MemberFactor(lognormal, 9, member, Index("cpool"));
    const std::string name = "m" + std::to_string(member) + ".rst";
    if (factor < 1) {
      written.insert(name);
    } else {
      err += "restart-tool: " + name + ": cpool (row 139) (1.7976931348623157e+308) times its factor " +
             ExactText(factor) + " gives inf, so member " + std::to_string(member) +
             " is not written\n";
    }
  }
  // Seed 9 must give both kinds among six members, or the test would not show that one member's
  // failure spares the others.
  ASSERT_FALSE(written.empty());
  ASSERT_FALSE(err.empty());
  const Outcome run = Tool({"perturb", "base.rst", "--members", "6", "--names", "cpool", "--sd", "1",
                            "--seed", "9", "--output", "m%d.rst"});
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.err, err);
  written.insert("base.rst");
  // Only the base and the members whose factor was below 1 exist; a failed member leaves no file
  // at all.
  EXPECT_EQ(NamesIn(folder_), written);
}

TEST_F(EnsembleTest, PerturbRefusals) {
  // cpool is NaN so the last case has a chosen value that no factor can perturb; the other cases
  // choose other names.
  Write("base.rst", With(PerturbBase(), "cpool", kNan));
  const std::string see = "; see restart-tool perturb --help\n";
  // Builds perturb's arguments with two members unless given otherwise.
  const auto perturb = [](std::string names, std::string sd, std::string seed, std::string output,
                          std::string members = "2") {
    return std::vector<std::string>{"perturb", "base.rst", "--members", members, "--names", names,
                                    "--sd", sd, "--seed", seed, "--output", output};
  };
  struct Case {
    std::vector<std::string> arguments;
    std::string err;
  };
  // The seed must be decimal and fit 64 bits: 18446744073709551616 is 2^64, one past the largest.
  // The sd bound excludes 1e154 itself. Each refusal names its option and points to the help,
  // except the base's NaN.
  const Case cases[] = {
      {perturb("soil9*", "0.1", "1", "m%d.rst"), "--names: no name matches \"soil9*\"" + see},
      {perturb("soilw1", "-0.1", "1", "m%d.rst"),
       "--sd: \"-0.1\" is not a relative standard deviation (a number >= 0, below 1e154)" + see},
      {perturb("soilw1", "0.1", "0x10", "m%d.rst"),
       "--seed: \"0x10\" is not a whole number from 0 to 18446744073709551615" + see},
      {perturb("soilw1", "0.1", "18446744073709551616", "m%d.rst"),
       "--seed: \"18446744073709551616\" is not a whole number from 0 to 18446744073709551615" + see},
      {perturb("soilw1", "0.1", "1", "m.rst"),
       "--output: \"m.rst\" has no field for the member number, such as %03d" + see},
      {perturb("soilw1", "0.1", "1", "m%d%d.rst"),
       "--output: \"m%d%d.rst\" has more than one field for the member number" + see},
      {perturb("soilw1", "0.1", "1", "m%s.rst"),
       "--output: \"m%s.rst\" has a field other than %d, %5d or %05d" + see},
      {perturb("soilw1", "0.1", "1", "m%d.rst", "0"), "--members: 0 is not from 1 to 1000000" + see},
      {perturb("soilw1", "0.1", "1", "m%d.rst", "-1"), "--members: -1 is not from 1 to 1000000" + see},
      {perturb("soilw1", "1e154", "1", "m%d.rst"),
       "--sd: \"1e154\" is not a relative standard deviation (a number >= 0, below 1e154)" + see},
      {perturb("cpool", "0.1", "1", "m%d.rst"),
       "base.rst: cpool (row 139) is nan, which no factor perturbs\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.arguments));
    const Outcome run = Tool(c.arguments);
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.err, "restart-tool: " + c.err);
  }
  // None of the refused runs left a file behind.
  EXPECT_EQ(NamesIn(folder_), std::set<std::string>{"base.rst"});
  // "%%" is a per cent sign; a member that would be BASE is refused.
  Write("ba%1.rst", PerturbBase());
  const Outcome run = Tool({"perturb", "ba%1.rst", "--members", "1", "--names", "soilw1", "--sd", "0.1",
                        "--seed", "1", "--output", "ba%%%d.rst", "--force"});
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.err, "restart-tool: --output: member 1 would replace BASE (ba%1.rst)" + see);
}

TEST_F(EnsembleTest, PerturbRefusesBoundsThatTheBaseBreaks) {
  Write("base.rst", PerturbBase());  // soilw1 is -0.31
  WriteText("model.toml", "[variables.snoww]\nvalid_max = 1\n");
  const std::vector<std::string> perturb = {"perturb", "base.rst", "--members", "2", "--names",
                                            "soilw*,snoww", "--sd", "0.1", "--seed", "1",
                                            "--output", "m%d.rst", "--bounds"};
  // soilw1 is already -0.31, below the floor of 0 for water, so --bounds refuses the whole run
  // instead of perturbing around it.
  Outcome run = Tool(perturb);
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.err, "restart-tool: base.rst: soilw1 (row 1) is -0.31, below 0: an amount of "
                     "water cannot be negative, so --bounds cannot keep it inside\n");
  // Index 5 holds the --names value; limiting it to snoww and adding the description makes
  // valid_max 1 the bound that snoww's base value already breaks.
  std::vector<std::string> described = perturb;
  described[5] = "snoww";
  described.insert(described.end(), {"--description", "model.toml"});
  run = Tool(described);
  EXPECT_EQ(run.err, "restart-tool: base.rst: snoww (row 11) is 820.3725000000001, above "
                     "valid_max 1, so --bounds cannot keep it inside\n");
  // Replaces the trailing --bounds with --per pool; the test only requires that the refusal names
  // --per.
  std::vector<std::string> unit = perturb;
  unit.back() = "--per";
  unit.push_back("pool");
  run = Tool(unit);
  EXPECT_EQ(run.status, 2);
  EXPECT_NE(run.err.find("--per"), std::string::npos) << run.err;
  // No run in this test wrote a member.
  EXPECT_EQ(NamesIn(folder_), (std::set<std::string>{"base.rst", "model.toml"}));
}

// FNV-1a of a file's bytes.
std::uint64_t Fingerprint(const std::vector<unsigned char>& bytes) {
  std::uint64_t hash = 0xCBF29CE484222325u;
  // Each byte is folded in order, so the same bytes in another order give another fingerprint.
  for (const unsigned char byte : bytes) hash = (hash ^ byte) * 0x100000001B3u;
  return hash;
}

// Shared, coupled and bounded factors make the same bytes on every system:
// the fingerprints are those of the members the Linux build wrote.
TEST_F(EnsembleTest, PerturbPerGroupCoupledAndBoundedIsTheSameEverywhere) {
  Write("base.rst", RealLookingRecord());
  // The group name is quoted because a bare TOML key cannot hold "?".
  WriteText("model.toml", "[groups.\"litr?c\"]\nvalid_max = 1000\n");
  fs::create_directories(Path("ens"));
  const Outcome run =
      Tool({"perturb", "base.rst", "--members", "3", "--names", "litr*,soil?[cn]*,leaf*", "--sd",
            "0.2", "--seed", "2024", "--output", "ens/m%d.rst", "--per", "group", "--couple-cn",
            "--bounds", "--description", "model.toml"});
  ASSERT_EQ(run.status, 0) << run.err;
  const std::vector<double> base = RealLookingRecord();
  const std::vector<double> member = Values("ens/m1.rst");
  for (int n = 1; n <= 10; ++n) {
    const std::string layer = std::to_string(n);
    // --bounds keeps every litr2c layer at or under the valid_max of 1000.
    EXPECT_LE(member[Index("litr2c" + layer)], 1000);
    // One factor for the group and for its nitrogen side.
    EXPECT_NEAR(member[Index("litr2c" + layer)] / base[Index("litr2c" + layer)],
                member[Index("litr2n1")] / base[Index("litr2n1")], 1e-15);
  }
  // Fixed fingerprints of members 1 to 3; the failure message prints the one computed, in hex, for
  // comparison.
  const std::uint64_t fingerprints[] = {0xDA5B4365BEBD879C, 0xB0F0627B224E5E27, 0x060503B89C402514};
  for (int m = 1; m <= 3; ++m) {
    EXPECT_EQ(Fingerprint(Bytes("ens/m" + std::to_string(m) + ".rst")), fingerprints[m - 1])
        << "member " << m << std::hex << " 0x" << Fingerprint(Bytes("ens/m" + std::to_string(m) + ".rst"));
  }
}

TEST_F(EnsembleTest, DriftSumsPerYearScalingAndExitStatus) {
  std::vector<double> a(kValueCount, 0.0);
  // a holds only soil1c1 to soil1c10, 100 to 1000, and cpool; every other value is 0.
  for (int n = 1; n <= 10; ++n) a[Index("soil1c" + std::to_string(n))] = 100.0 * n;  // sum 5500
  a[Index("cpool")] = 4;
  std::vector<double> b = a;
  // Each layer gains 0.5 (sum 5505), cpool falls to 3 and npool rises from 0 to 2.
  for (int n = 1; n <= 10; ++n) b[Index("soil1c" + std::to_string(n))] += 0.5;  // sum 5505
  b[Index("cpool")] = 3;
  b[Index("npool")] = 2;
  Write("a.rst", a);
  Write("b.rst", b);
  struct Case {
    std::vector<std::string> arguments;
    int status;
    std::string out;
  };
  // A name such as soil1c stands for the sum of its layers; even soil1c3 gives a soil1c row.
  // relative is change over a: 5 / 5500 = 0.000909..., and 2 / 0 is inf. Over 4 years cpool's -1
  // is -0.25 a year and -0.0625 relative, within 0.1, while its plain -0.25 breaks 0.001 and makes
  // the status 1.
  const Case cases[] = {
      // Rows in record order, whatever the order of --names.
      {{"drift", "a.rst", "b.rst", "--names", "soil1c,cpool,npool,snoww"}, 0,
       "name    a     b     change  relative\n"
       "snoww   0     0     0       0\n"
       "soil1c  5500  5505  5       0.0009090909090909091\n"
       "cpool   4     3     -1      -0.25\n"
       "npool   0     2     2       inf\n"},
      {{"drift", "a.rst", "b.rst", "--names", "soil1c3,cpool", "--years", "4", "--format", "csv"}, 0,
       "name,a,b,change_per_year,relative_per_year\n"
       "soil1c,5500,5505,1.25,0.00022727272727272727\n"
       "cpool,4,3,-0.25,-0.0625\n"},
      {{"drift", "a.rst", "b.rst", "--names", "soil1c", "--max-rel", "0.001", "--format", "tsv"}, 0,
       "name\ta\tb\tchange\trelative\texceeds\n"
       "soil1c\t5500\t5505\t5\t0.0009090909090909091\tno\n"},
      {{"drift", "a.rst", "b.rst", "--names", "soil1c,cpool", "--max-rel", "0.001"}, 1,
       "name    a     b     change  relative               exceeds\n"
       "soil1c  5500  5505  5       0.0009090909090909091  no\n"
       "cpool   4     3     -1      -0.25                  yes\n"},
      // Per year the change is within the limit.
      {{"drift", "a.rst", "b.rst", "--names", "cpool", "--max-rel", "0.1", "--years", "4",
        "--format", "json"}, 0,
       "[\n  {\"name\": \"cpool\", \"a\": 4, \"b\": 3, \"change_per_year\": -0.25, "
       "\"relative_per_year\": -0.0625, \"exceeds\": false}\n]\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.arguments));
    const Outcome run = Tool(c.arguments);
    EXPECT_EQ(run.status, c.status) << run.err;
    EXPECT_EQ(run.out, c.out);
    EXPECT_EQ(run.err, "");
  }
  // Without --names every pool is listed, then five totals.
  const Outcome all = Tool({"drift", "a.rst", "b.rst", "--format", "csv"});
  EXPECT_EQ(all.status, 0);
  // 178 lines: the header, 172 pool rows and 5 totals. ecosystem_carbon adds cpool: 5500 + 4 =
  // 5504 to 5505 + 3 = 5508, relative 4 / 5504.
  EXPECT_EQ(std::count(all.out.begin(), all.out.end(), '\n'), 1 + 172 + 5);  // header, pools, totals
  EXPECT_TRUE(all.out.ends_with("\nsoil_carbon,5500,5505,5,0.0009090909090909091\n"
                                "litter_carbon,0,0,0,0\n"
                                "ecosystem_carbon,5504,5508,4,0.0007267441860465116\n"
                                "ecosystem_nitrogen,0,2,2,inf\n"
                                "soil_water,0,0,0,0\n"))
      << all.out;
  // The first row after the header is soilw, its layers summed into one row like soil1c.
  EXPECT_TRUE(all.out.starts_with("name,a,b,change,relative\nsoilw,0,0,0,0\nsnoww,")) << all.out;
  // A file against itself is at equilibrium for any limit, even 0.
  EXPECT_EQ(Tool({"drift", "b.rst", "b.rst", "--max-rel", "0"}).status, 0);

  // Ten values, far short of a record, which drift refuses.
  Write("short.rst", std::vector<double>(10, 0.0));
  const std::string see = "; see restart-tool drift --help\n";
  // Each error exits with 2, prints nothing on standard output and gives its message on standard
  // error.
  const Case errors[] = {
      {{"drift", "a.rst", "missing.rst"}, 2, "restart-tool: missing.rst: File not found\n"},
      {{"drift", "a.rst", "short.rst"}, 2,
       "restart-tool: short.rst: holds 10 values; expected exactly 361\n"},
      {{"drift", "a.rst", "b.rst", "--years", "0"}, 2,
       "restart-tool: --years: \"0\" is not a number > 0" + see},
      {{"drift", "a.rst", "b.rst", "--max-rel", "-1"}, 2,
       "restart-tool: --max-rel: \"-1\" is not a number >= 0" + see},
      {{"drift", "a.rst", "b.rst", "--names", "soil9c"}, 2,
       "restart-tool: --names: unknown name \"soil9c\" (did you mean soilw1, soilw2 or soilw3?)" + see},
  };
  for (const Case& c : errors) {
    SCOPED_TRACE(::testing::PrintToString(c.arguments));
    const Outcome run = Tool(c.arguments);
    EXPECT_EQ(run.status, c.status);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, c.out);
  }
}


// The spin-up loop in one call: every step, then the file from which the
// series is steady.
TEST_F(EnsembleTest, DriftOverASeriesSaysFromWhereItIsSteady) {
  std::vector<double> c0(kValueCount, 0.0);
  // Ten layers of 500 give a soil1c sum of 5000; cpool is tiny so that only --max-abs lets its
  // relative change pass.
  for (int n = 1; n <= 10; ++n) c0[Index("soil1c" + std::to_string(n))] = 500;  // sum 5000
  c0[Index("cpool")] = 1e-12;
  std::vector<double> c1 = With(c0, "soil1c1", 550);  // + 50: relative 0.01
  std::vector<double> c2 = With(c1, "soil1c2", 500.25);  // + 0.25: relative below 1e-4
  c2[Index("cpool")] = 2e-12;  // relative 1, absolute 1e-12
  Write("c0.rst", c0);
  Write("c1.rst", c1);
  Write("c2.rst", c2);
  Write("c3.rst", c2);
  struct Case {
    std::vector<std::string> arguments;
    int status;
    std::string out;
  };
  // Prepends "drift" and adds --max-rel 1e-4, --max-abs 1e-9 and the names, then any extra
  // options; a row exceeds only if it breaks both limits, as cpool's relative 1 with absolute
  // 1e-12 shows.
  const auto drift = [&](std::vector<std::string> files, std::vector<std::string> more = {},
                          std::string names = "soil1c,cpool") {
    files.insert(files.begin(), "drift");
    for (const char* limit : {"--max-rel", "1e-4", "--max-abs", "1e-9", "--names"}) files.push_back(limit);
    files.push_back(names);
    files.insert(files.end(), more.begin(), more.end());
    return files;
  };
  // A step passes when no row exceeds, and the series is steady from the first file after which
  // every step passes: c0 to c1 fails, so c1. In the second case the last step, 5050.25 to 5000,
  // fails, so the status is 1. CSV and JSON give the same rows, with steady_from only in JSON.
  const Case cases[] = {
      {drift({"c0.rst", "c1.rst", "c2.rst", "c3.rst"}), 0,
       "c0.rst -> c1.rst: 1 of 2 exceed, the most soil1c (relative change 0.01)\n"
       "c1.rst -> c2.rst: none of 2 exceed\n"
       "c2.rst -> c3.rst: none of 2 exceed\n"
       "steady from c1.rst on\n"},
      {drift({"c1.rst", "c2.rst", "c0.rst"}), 1,
       "c1.rst -> c2.rst: none of 2 exceed\n"
       "c2.rst -> c0.rst: 1 of 2 exceed, the most soil1c (relative change -0.009950002475124994)\n"
       "not steady\n"},
      {drift({"c0.rst", "c1.rst", "c3.rst"}, {"--format", "csv"}), 0,
       "from,to,name,a,b,change,relative,exceeds\n"
       "c0.rst,c1.rst,soil1c,5000,5050,50,0.01,yes\n"
       "c0.rst,c1.rst,cpool,1e-12,1e-12,0,0,no\n"
       "c1.rst,c3.rst,soil1c,5050,5050.25,0.25,4.950495049504951e-05,no\n"
       "c1.rst,c3.rst,cpool,1e-12,2e-12,1e-12,1,no\n"},
      {drift({"c2.rst", "c3.rst", "c3.rst"}, {"--format", "json"}, "cpool"), 0,
       "{\"steps\": [\n{\"from\": \"c2.rst\", \"to\": \"c3.rst\", \"exceeding\": 0, \"rows\": [\n"
       "  {\"name\": \"cpool\", \"a\": 2e-12, \"b\": 2e-12, \"change\": 0, \"relative\": 0, "
       "\"exceeds\": false}\n]},\n"
       "{\"from\": \"c3.rst\", \"to\": \"c3.rst\", \"exceeding\": 0, \"rows\": [\n"
       "  {\"name\": \"cpool\", \"a\": 2e-12, \"b\": 2e-12, \"change\": 0, \"relative\": 0, "
       "\"exceeds\": false}\n]}],\n\"steady_from\": \"c2.rst\"}\n"},
      // Two files: the rows, as always; the tiny pool passes by --max-abs.
      {drift({"c1.rst", "c2.rst"}, {}, "cpool"), 0,
       "name   a      b      change  relative  exceeds\n"
       "cpool  1e-12  2e-12  1e-12   1         no\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.arguments));
    const Outcome run = Tool(c.arguments);
    EXPECT_EQ(run.status, c.status) << run.err;
    EXPECT_EQ(run.out, c.out);
    EXPECT_EQ(run.err, "");
  }
  // With only --max-rel, cpool's relative change of 1 exceeds, so the status is 1.
  const Outcome relative_only = Tool({"drift", "c1.rst", "c2.rst", "--names", "cpool", "--max-rel", "1e-4"});
  EXPECT_EQ(relative_only.status, 1);
  // Three or more files need a limit to say whether the series is steady, so this is refused with
  // 2.
  const Outcome unlimited = Tool({"drift", "c0.rst", "c1.rst", "c2.rst"});
  EXPECT_EQ(unlimited.status, 2);
  EXPECT_EQ(unlimited.err, "restart-tool: a series of 3 files needs --max-rel or --max-abs to tell "
                           "when it is steady; see restart-tool drift --help\n");
}

TEST_F(EnsembleTest, DriftShowsANanChangeAsNan) {
  // A NaN with a payload, so the output shows how a NaN read from the file is written.
  const double payload = std::bit_cast<double>(std::uint64_t{0x7FF4000000000001});
  const std::vector<double> a(kValueCount, 1.0);
  Write("a.rst", a);
  // Two values are NaN: cpool on its own and soil1c3 among the layers summed into soil1c.
  Write("b.rst", With(With(a, "cpool", payload), "soil1c3", payload));
  const Outcome run = Tool({"drift", "a.rst", "b.rst", "--names", "cpool,soil1c", "--format", "csv"});
  EXPECT_EQ(run.status, 0);
  // The stored cpool NaN is shown with its bit pattern, while the summed soil1c row, the change
  // and the relative values print as plain nan; the status is 0 because no limit was given.
  EXPECT_EQ(run.out, "name,a,b,change,relative\n"
                     "soil1c,10,nan,nan,nan\n"
                     "cpool,1,nan(0x7FF4000000000001),nan,nan\n");
  // Alike files drift by 0, whatever they hold.
  EXPECT_EQ(Tool({"drift", "b.rst", "b.rst", "--max-rel", "0"}).status, 0);
}

}  // namespace
}  // namespace restart::cli
