"""The exact value texts of restart-tool, both ways."""

from __future__ import annotations

from . import _core


def format_value(value: float) -> str:
    """The exact text of a value, as restart-tool writes it.

    The shortest decimal that reads back to the same double ("0.1", "-0",
    "1e+300", "5e-324"), "inf", "-inf", "nan" for the default quiet NaN
    and "nan(0x7FF4000000000001)" for every other NaN; "." whatever the
    locale.

    Parameters
    ----------
    value : float
        The double.

    Returns
    -------
    str
        Its text.
    """
    return _core.format_value(value)


def parse_value(text: str) -> float:
    """The value of an exact text, as restart-tool reads it.

    Every text that format_value gives and any decimal ("1", "-2.5", ".5",
    "1e-3"), rounded to the nearest double.

    Parameters
    ----------
    text : str
        The text.

    Returns
    -------
    float
        The double it stands for, NaN payloads kept.

    Raises
    ------
    ValueError
        For anything else (blanks, a leading "+", "Infinity", "1,5") and
        for a decimal beyond the doubles' range ('value "1e999" is out of
        the range of a double').
    """
    return _core.parse_value(text)
