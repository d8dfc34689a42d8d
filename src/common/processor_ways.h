// Ways of doing one job that differ only in the instructions they use: the
// one every x86-64 processor can run first, then those that need more, as
// far as this processor has them. The last, the widest, is taken unless a
// test chooses another.
#pragma once

template <typename Way, int N>
struct ProcessorWays {
    Way List[N] = {};
    int Count = 0;
    Way Chosen = nullptr;  // nothing until the ways are found
};

/// Adds way, which this processor can run, as the widest so far, and takes it.
template <typename Way, int N>
void AddWay(ProcessorWays<Way, N>& ways, Way way)
{
    if (ways.Count < N) ways.List[ways.Count++] = way;
    ways.Chosen = ways.List[ways.Count - 1];
}

/// Takes the way which (below Count; any other: the widest).
template <typename Way, int N>
void ChooseWay(ProcessorWays<Way, N>& ways, int which)
{
    ways.Chosen = ways.List[which >= 0 && which < ways.Count ? which : ways.Count - 1];
}
