// Variants of one job that differ only in the instructions they use: the one
// every x86-64 processor can run first, then those that need more, as far as
// this processor has them. The last, the widest, is chosen unless a test
// chooses another.
#pragma once
#include <cstdint>

template <typename Job, int N>
struct InstructionVariants {
    Job         Jobs[N] = {};
    const char* Names[N] = {};  // the instructions each one uses, for the tests to name
    uint64_t    Runs[N] = {};   // how often each was taken, so a test sees that each one ran
    int         Count = 0;      // 0: not found yet
    int         Chosen = 0;
};

/// Adds job, which this processor can run, as the widest variant so far, and
/// chooses it.
template <typename Job, int N>
void AddWidestVariant(InstructionVariants<Job, N>& variants, Job job, const char* name)
{
    if (variants.Count < N) {
        variants.Jobs[variants.Count] = job;
        variants.Names[variants.Count] = name;
        ++variants.Count;
    }
    variants.Chosen = variants.Count - 1;
}

/// Chooses the variant which (below Count; any other: the widest).
template <typename Job, int N>
void ChooseVariant(InstructionVariants<Job, N>& variants, int which)
{
    variants.Chosen = which >= 0 && which < variants.Count ? which : variants.Count - 1;
}

/// The chosen variant, counted as run once more.
template <typename Job, int N>
Job TakeChosenVariant(InstructionVariants<Job, N>& variants)
{
    ++variants.Runs[variants.Chosen];
    return variants.Jobs[variants.Chosen];
}
