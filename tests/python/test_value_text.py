"""format_value and parse_value: restart-tool's exact texts."""

from __future__ import annotations

import struct

import pytest

import restart_reader as rr
from conftest import random_patterns


def double(pattern: int) -> float:
    return struct.unpack("<d", struct.pack("<Q", pattern))[0]


def pattern(value: float) -> int:
    return struct.unpack("<Q", struct.pack("<d", value))[0]


# Hand-worked: the shortest decimal that reads back, whichever of fixed and
# scientific is shorter; NaNs other than the default by their bits.
TEXTS = [
    (0x3FB999999999999A, "0.1"),
    (0x8000000000000000, "-0"),
    (0x3FF0000000000000, "1"),
    (0xC004000000000000, "-2.5"),
    (0x3FD3333333333334, "0.30000000000000004"),
    (0x4341C37937E08000, "1e+16"),
    (0x7E37E43C8800759C, "1e+300"),
    (0x0000000000000001, "5e-324"),
    (0x7FEFFFFFFFFFFFFF, "1.7976931348623157e+308"),
    (0x7FF0000000000000, "inf"),
    (0xFFF0000000000000, "-inf"),
    (0x7FF8000000000000, "nan"),
    (0x7FF4000000000001, "nan(0x7FF4000000000001)"),
    (0xFFF8000000000000, "nan(0xFFF8000000000000)"),
]


@pytest.mark.parametrize("bits, text", TEXTS, ids=[text for _, text in TEXTS])
def test_texts_are_exact_both_ways(bits, text):
    assert rr.format_value(double(bits)) == text
    assert pattern(rr.parse_value(text)) == bits


@pytest.mark.parametrize(
    "text, bits",
    [
        (".5", 0x3FE0000000000000),
        ("1e-3", 0x3F50624DD2F1A9FC),
        ("0.1000000000000000055511151231257827", 0x3FB999999999999A),
        ("nan(0x7ff4000000000001)", 0x7FF4000000000001),  # either case
    ],
)
def test_other_decimals_read_to_the_nearest_double(text, bits):
    assert pattern(rr.parse_value(text)) == bits


@pytest.mark.parametrize(
    "text, message",
    [
        ("", 'value "" is not a number'),
        (" 1", 'value " 1" is not a number'),
        ("+1", 'value "+1" is not a number'),
        ("1,5", 'value "1,5" is not a number'),
        ("Infinity", 'value "Infinity" is not a number'),
        ("0x10", 'value "0x10" is not a number'),
        ("nan(0x7FF0000000000000)", 'value "nan(0x7FF0000000000000)" is not a number'),  # inf
        ("nan(0x7FF400000000001)", 'value "nan(0x7FF400000000001)" is not a number'),  # 15 digits
        ("1\n", 'value "1\\x0A" is not a number'),
        ("1e999", 'value "1e999" is out of the range of a double'),
        ("1e-999", 'value "1e-999" is out of the range of a double'),
    ],
)
def test_other_texts_are_refused(text, message):
    with pytest.raises(ValueError) as raised:
        rr.parse_value(text)
    assert str(raised.value) == message


def test_texts_are_those_of_restart_tool(make_file, run_tool):
    """The module's texts against the tool's export of random patterns."""
    values = random_patterns(31)
    done = run_tool("export", make_file("random.rst", values))
    assert done.returncode == 0, done
    texts = [line.split(",")[1] for line in done.stdout.decode().splitlines()[1:]]
    assert texts == [rr.format_value(v) for v in values]
    assert [pattern(rr.parse_value(t)) for t in texts] == [pattern(v) for v in values]
