// One generation step: every solution ages, the population is ranked, the elite is kept, the middle
// is replaced by children of elite parents and the two worst by random solutions, and every network
// is linked to the security's data again.
#include <algorithm>
#include <cmath>

#include "foundation/system/ExceptionExt.h"
#include "interfaces/IChromosome.h"
#include "servers/evolvia/NNStockPredictorImp.h"

namespace {

// Also fills the container, and that matters as much as the return value: for the parents the
// returned pointer is dropped and only the containers go to Crossover.
ComPtr<IChromosome> ChromosomeOps(IGenomeNN* genome, CCOMContainer& container)
{
    if (!genome) _com_issue_error(E_POINTER);
    ThrowIfFailed(genome->get_ChromosomesInterface(&container));
    ComPtr<IChromosome> ops;
    if (!container.m_pChromosomeNN ||
        FAILED(container.m_pChromosomeNN->QueryInterface(IID_IChromosome, ops.GetVoidAddressOf())))
        _com_issue_error(E_POINTER);
    return ops;
}

} // namespace

int CNNStockPredictorImp::CrossoverCount(int population, double crossoverPercent)
{
    // At least three elite positions remain, so parent B always has a second candidate.
    const int children = static_cast<int>(std::trunc((population - 2) * crossoverPercent));
    // With 20 solutions and 0.5 there are 9 children. With 10 solutions and 1.0 the 8 are capped
    // to 5, which leaves 10 - 5 - 2 = 3 elite positions.
    return std::clamp(children, 0, std::max(population - 5, 0));
}

void CNNStockPredictorImp::EnterPhase(LPCSTR taskName) const
{
    // A caller on another thread keeps its own exception translator.
    if (std::this_thread::get_id() == TrainingThreadId.load()) InstallExceptionTranslator(taskName);
}

void CNNStockPredictorImp::PerformCrossover()
{
    CEngineLock lock(*this);
    const int population = Population.load();
    for (int i = 0; i < population; ++i) {
        IGenomeNN* genome = GetGenome(i);
        if (!genome) _com_issue_error(E_POINTER);
        int survived = 0;
        genome->get_GenerationsSurvived(&survived);
        genome->put_GenerationsSurvived(survived + 1);
    }

    EnterPhase("Evolvia.dll (Training Thread: Calculate Fitness)");
    // Without this, CalculateFitness would return 1 at once and the step would work with the order
    // of the last generation.
    FitnessCalculated = FALSE;
    if (CalculateFitness(TRUE) != 1) return;
    const int children = CrossoverCount(population, CrossoverPercent.load());
    // Splits the ranking by position: with 20 solutions and 9 children, 0 to 8 are kept, 9 to 17
    // become children and 18 and 19 random solutions.
    const int elite = population - children - 2;

    EnterPhase("Evolvia.dll (Training Thread: Crossover Process)");
    for (int k = 0; k < children; ++k) {
        IGenomeNN* child = GetGenome(Ranking.GetIndex(elite + k));
        // Parent A comes from all elite positions but the last. GetIndex turns the drawn position
        // into a solution index. Children lie behind the elite, so no parent is overwritten while
        // a later child may still need it.
        const int candidates = elite - 1;
        const int a =
            Ranking.GetIndex(candidates > 0 ? static_cast<int>(Random.NextValue() % candidates) : 0);
        const int b = PickParent(candidates, a);
        CCOMContainer parent1, parent2, offspring;
        ChromosomeOps(GetGenome(a), parent1);
        ChromosomeOps(GetGenome(b), parent2);
        const ComPtr<IChromosome> genes = ChromosomeOps(child, offspring);
        genes->Crossover(&parent1, &parent2, CrossoverRate.load());
        genes->Mutate(MutationRate.load());
        // The pointer is stored in the container by plain assignment, so its reference is added by
        // hand.
        child->AddRef();
        offspring.m_pGenomeNN = child;
        ForcedMutationRounds = 1;
        EnsureUniqueChild(&offspring, 1);
    }

    EnterPhase("Evolvia.dll (Training Thread: Randomization Process)");
    for (int p = population - 2; p < population; ++p) {
        CCOMContainer replaced;
        ThrowIfFailed(ChromosomeOps(GetGenome(Ranking.GetIndex(p)), replaced)->Randomize());
    }

    EnterPhase("Evolvia.dll (Training Thread: Reset New Nets)");
    // Starts behind the elite, so only children and random solutions are reset and the elite
    // networks are left alone.
    for (int p = elite; p < population; ++p) {
        const int index = Ranking.GetIndex(p);
        IGenomeNN* genome = GetGenome(index);
        if (!genome) _com_issue_error(E_POINTER);
        ThrowIfFailed(genome->SyncNetValues());
        ThrowIfFailed(GenomeOps(index)->Reset());
    }
    ResetGenomesNNSets();

    EnterPhase("Evolvia.dll (Training Thread: Link Synaptor Data)");
    CCOMContainer linked;
    if (Tickerbook()) Tickerbook()->GetNNDataPtr(&linked);
    // The container already holds the security's data; each turn adds one genome's network, so
    // LinkSynaptorData gets both together.
    for (int i = 0; i < population; ++i) {
        IGenomeNN* genome = GetGenome(i);
        if (genome && SUCCEEDED(genome->get_NetsInterface(&linked)) && linked.m_pSynaptor)
            linked.m_pSynaptor->LinkSynaptorData(&linked);
    }
}
