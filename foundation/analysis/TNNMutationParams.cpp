/*
 * Turns the mutation weights and switches into cumulative thresholds, then maps one uniform draw
 * onto a kind. The constructor and SetMutationKinds both end in Normalize, so the thresholds
 * ChooseMutationKind reads match the switches; code that writes a weight or switch directly must
 * call Normalize itself.
 */
#include "foundation/analysis/TNNMutationParams.h"

#include "foundation/analysis/RandomDraws.h"

TNNMutationParams::TNNMutationParams(double low, double high) : m_Low(low), m_High(high)
{
    Normalize();
}

void TNNMutationParams::Normalize()
{
    const double weights =
        m_FreshWeight + (m_bStepEnabled ? m_StepWeight : 0.0) + (m_bMirrorEnabled ? m_MirrorWeight : 0.0);
    if (weights > 0) {
        m_StepProbability = m_bStepEnabled ? m_StepWeight / weights : 0.0;
        // A cumulative bound, not the mirror's own share: with the default weights and only
        // mirroring on, the step part is 0 and this becomes 0.01 / 0.06, about 0.167.
        m_StepOrMirrorProbability = m_StepProbability + (m_bMirrorEnabled ? m_MirrorWeight / weights : 0.0);
        m_Total = m_FreshWeight / weights + m_StepOrMirrorProbability;
    } else {
        // No weight at all: only fresh values remain.
        m_StepProbability = m_StepOrMirrorProbability = m_Total = 0;
    }
    m_bFreshOnly = !m_bStepEnabled && !m_bMirrorEnabled ? TRUE : FALSE;
}

void TNNMutationParams::SetMutationKinds(BOOL stepEnabled, BOOL mirrorEnabled)
{
    m_bStepEnabled = stepEnabled;
    m_bMirrorEnabled = mirrorEnabled;
    Normalize();
}

eMutationKind ChooseMutationKind(const TNNMutationParams& params, CRandomGenerator* g)
{
    CRandomGenerator* generator = g ? g : params.m_pGenerator;
    if (params.m_bFreshOnly || !generator) return kMutationFresh;
    const double u = RandomUniform(*generator);
    if (u < params.m_StepProbability) return kMutationStep;
    if (u < params.m_StepOrMirrorProbability) return kMutationMirror;
    return kMutationFresh;
}
