// The mutation settings a caller hands to a network's or a trade signal's Mutate: how often a
// value mutates and which kinds of mutation it may take, with the kind probabilities derived
// from their weights. The member order is the record's layout, which callers in other modules
// read in place.
#pragma once

#include "platform/core/wintypes.h"

class CRandomGenerator;

// Kinds of one mutation.
enum eMutationKind {
    kMutationFresh = 0,  // a fresh random value within the bounds
    kMutationStep = 1,   // a step of at most m_Step either way
    kMutationMirror = 2, // the value mirrored (a sign flip for a network weight)
};

struct TNNMutationParams {
    double m_Rate = 0.015;                    // probability that one value mutates
    CRandomGenerator* m_pGenerator = nullptr; // the caller's generator for the rate draws
    double m_Step = 1.0;                      // half-width of a step
    double m_Low;                             // lower value bound
    double m_High;                            // upper value bound
    BOOL m_bStepEnabled = FALSE;
    BOOL m_bMirrorEnabled = FALSE;
    double m_FreshWeight = 0.05;
    double m_StepWeight = 0.94;
    double m_MirrorWeight = 0.01;
    // Derived by Normalize.
    double m_Total = 0;
    double m_StepProbability = 0;
    double m_StepOrMirrorProbability = 0;
    BOOL m_bFreshOnly = TRUE;
    // The stream of the member being bred: when set, every draw of the mutation (rates, kinds and
    // values, the network's and the signal's alike) comes from it, so the result does not depend
    // on which thread mutates the member or on what other threads draw meanwhile.
    CRandomGenerator* m_pStream = nullptr;

    TNNMutationParams(double low, double high);

    // Recomputes the total, the two probabilities and the fresh-only flag from the weights and
    // the two switches.
    void Normalize();
    void SetMutationKinds(BOOL stepEnabled, BOOL mirrorEnabled);
    // The stream when the record carries one, else `other`.
    CRandomGenerator& StreamOr(CRandomGenerator& other) const { return m_pStream ? *m_pStream : other; }
};

// The kind of the next mutation: fresh when the record allows no other kind or no generator is
// at hand (g, else the record's own); otherwise one uniform draw against the two probabilities.
eMutationKind ChooseMutationKind(const TNNMutationParams& params, CRandomGenerator* g);
