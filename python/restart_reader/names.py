"""The state variables' names, their ten-element groups and the pools, as
the core's table holds them."""

from __future__ import annotations

from collections.abc import Mapping
from types import MappingProxyType

from . import _core

#: The 361 state-variable names in record order: NAMES[k] names value k.
NAMES: tuple[str, ...] = _core.NAMES

#: The ten-element groups by stem, in record order: GROUPS["soilw"] is
#: ("soilw1", ..., "soilw10"), element n at position n - 1.
GROUPS: Mapping[str, tuple[str, ...]] = MappingProxyType(
    {stem: tuple(NAMES[k] for k in indices) for stem, indices in _core.GROUP_INDICES.items()}
)

#: The pools that plot_pools totals, as the Restart Reader window's Pools
#: view does: (name, element, names) with element "carbon", "nitrogen" or
#: "water"; a plant part with its storage and transfer companions, litter
#: 1 to 4, coarse woody debris and soil 1 to 4 over their ten layers, then
#: the water stores.
POOLS: tuple[tuple[str, str, tuple[str, ...]], ...] = tuple(
    (name, element, tuple(NAMES[k] for k in indices)) for name, element, indices in _core.POOLS
)
