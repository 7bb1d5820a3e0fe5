// The prediction-system section of the prediction file: the optimiser's settings, training state
// and statistics, the gene ranges, and one genome record per solution between two markers.
#include "foundation/files/FileHeader.h"
#include "foundation/programs/BaseProgMgr.h"
#include "platform/core/Archive.h"
#include "platform/core/ArchiveException.h"
#include "servers/evolvia/NNStockPredictorImp.h"

namespace {

// A version 2 section starts with LastGenerationTime, a version 1 section with ElapsedTime;
// LoadSection tests the number it read and leaves that first read out for version 1.
constexpr int kSectionVersion = 2;
constexpr LPCSTR kSectionName = "CNNStockPredictorImp";
// Zeros that hold space in the layout. LoadSection reads the same counts into throwaway variables,
// so a changed count shifts every field behind it. The single 0 after SolutionsPending is separate
// from these.
constexpr int kReservedInts = 5;
constexpr int kReservedDoubles = 3;

// Minimum first; a reversed pair is put in order before writing and after reading. Only the two
// bounds are archived.
template <class T> void SerializeRange(CArchive& ar, TRange<T>& range)
{
    // Storing also touches the live range: a member held as 9 to 3 is 3 to 9 in memory once the
    // section is written.
    if (ar.IsStoring()) {
        range.SetRange(range.m_Min, range.m_Max);
        ar << range.m_Min << range.m_Max;
    } else {
        T low{}, high{};
        ar >> low >> high;
        range.SetRange(low, high);
    }
}

// The template argument fixes the type that goes into the archive, so Load has to be used on a
// field of the same T or the two sides read different widths.
template <class T> void Store(CArchive& ar, const std::atomic<T>& field)
{
    ar << field.load();
}

template <class T> void Load(CArchive& ar, std::atomic<T>& field)
{
    T value{};
    ar >> value;
    field = value;
}

} // namespace

// Fills the data file location only if the data object has none. The container's own location
// comes first, then a path built from the symbol, so "ABC" gives .\Data\ABC.csv. If both are
// empty, the location stays empty.
void CNNStockPredictorImp::StoreDataFileLocation()
{
    ISynaptorData* data = DataSet();
    if (!data) _com_issue_error(E_POINTER);
    BSTR text = nullptr;
    data->get_DataFileLoc(&text);
    // The text is copied before the BSTR is freed; a null BSTR becomes an empty string, and
    // SysFreeString accepts null.
    const CString location = text ? CString(text) : CString();
    SysFreeString(text);
    if (!location.IsEmpty()) return;
    CString fromContainer;
    Container->GetDataFileLoc(fromContainer);
    if (!fromContainer.IsEmpty()) {
        BSTR value = SysAllocString(fromContainer);
        data->put_DataFileLoc(value);
        SysFreeString(value);
        return;
    }
    BSTR symbol = nullptr;
    data->get_Symbol(&symbol);
    const CString name = symbol ? CString(symbol) : CString();
    SysFreeString(symbol);
    if (name.IsEmpty()) return;
    BSTR value = SysAllocString(".\\Data\\" + name + ".csv");
    if (Tickerbook()) Tickerbook()->put_DataFileLoc(value);
    data->put_DataFileLoc(value);
    SysFreeString(value);
}

void CNNStockPredictorImp::Serialize(CArchive& ar)
{
    // This part has to run before the engine lock is taken: PerformCrossover needs the same lock,
    // so joining the training thread while holding it could wait forever. Lock(0) only polls the
    // event; if it is not signalled, the load ends here with no field changed.
    if (ar.IsLoading() && IsTraining) {
        // Never rebuild the population under a running training thread.
        StopTraining(TRUE);
        if (!TrainingEvent.Lock(0))
            AfxThrowArchiveException(CArchiveException::genericException, kSectionName);
        JoinTrainingThread();
    }
    CEngineLock lock(*this);
    SectionVersion = kSectionVersion;
    SerializeRangedInt(ar, SectionVersion, TRange<int>(1, kSectionVersion), 1, kSectionName);
    if (ar.IsStoring())
        StoreSection(ar);
    else
        LoadSection(ar);
}

// The order of these writes is the file format. LoadSection mirrors it field by field and type by
// type, so a field added, moved or retyped here needs the same step there.
void CNNStockPredictorImp::StoreSection(CArchive& ar)
{
    if (Container) StoreDataFileLocation();
    ar << LastGenerationTime << ElapsedTime;
    Store(ar, TrainCount);
    ar << Population.load();
    Store(ar, BatchTraining);
    Store(ar, CascadeTraining);
    Store(ar, Generations);
    ar << AvgLowError << AvgEvalError << AvgEvalCorrelationCoef << AvgValueDif;
    Store(ar, CurrentTrainingSolution);
    Store(ar, CrossoverRate);
    Store(ar, CrossoverPercent);
    Store(ar, MutationRate);
    ar << AvgPredValueDeviation;
    Store(ar, OptimizePredictionRange);
    Store(ar, OptimizeEpochs);
    Store(ar, OptimizeInputPeriod);
    Store(ar, OptimizeComplexityLevel);
    ar << AvgSurvivalCount << AvgComplexityLevel << MaxPassesEstimate << AvgPredCorrelationCoef;
    Store(ar, OptimizeIndicators);
    ar << MovementAccuracy << SolutionsPending << 0;
    for (int i = 0; i < kReservedDoubles; ++i)
        ar << 0.0;
    for (int i = 0; i < kReservedInts; ++i)
        ar << 0;
    SerializeRanges(ar);
    // The markers count from 1: solution 0 stands between "\nNet1" and "\nEndNet1". The loader
    // reads both strings to get past them and does not compare them.
    for (int i = 0; i < Population.load(); ++i) {
        CString marker;
        marker.Format("\nNet%i", i + 1);
        ar << marker;
        ThrowIfFailed(GenomeOps(i)->Serialize(&ar));
        GetGenome(i)->put_BatchTraining(BatchTraining);
        marker.Format("\nEndNet%i", i + 1);
        ar << marker;
    }
}

// One routine serves both directions, chosen by the archive. When loading it has to run before the
// genomes are configured, because ConfigureGenome hands these ranges to them.
void CNNStockPredictorImp::SerializeRanges(CArchive& ar)
{
    SerializeRange(ar, PredictionRange);
    SerializeRange(ar, EpochsRange);
    SerializeRange(ar, LayersRange);
    SerializeRange(ar, InputPeriodRange);
    SerializeRange(ar, ComplexityLevelRange);
    SerializeRange(ar, ComplexityLevelRange);
}

void CNNStockPredictorImp::LoadSection(CArchive& ar)
{
    // Ranks of the former population do not apply to the loaded one, and CalculateFitness returns
    // early as long as this flag is set.
    FitnessCalculated = FALSE;
    ConfidenceLevel = -1;
    if (SectionVersion >= 2) ar >> LastGenerationTime;
    int population = 0, reservedInt = 0;
    double reservedDouble = 0.0;
    ar >> ElapsedTime;
    Load(ar, TrainCount);
    ar >> population;
    Load(ar, BatchTraining);
    Load(ar, CascadeTraining);
    Load(ar, Generations);
    ar >> AvgLowError >> AvgEvalError >> AvgEvalCorrelationCoef >> AvgValueDif;
    Load(ar, CurrentTrainingSolution);
    Load(ar, CrossoverRate);
    Load(ar, CrossoverPercent);
    Load(ar, MutationRate);
    ar >> AvgPredValueDeviation;
    Load(ar, OptimizePredictionRange);
    Load(ar, OptimizeEpochs);
    Load(ar, OptimizeInputPeriod);
    Load(ar, OptimizeComplexityLevel);
    ar >> AvgSurvivalCount >> AvgComplexityLevel >> MaxPassesEstimate >> AvgPredCorrelationCoef;
    Load(ar, OptimizeIndicators);
    ar >> MovementAccuracy >> SolutionsPending >> reservedInt;
    for (int i = 0; i < kReservedDoubles; ++i)
        ar >> reservedDouble;
    for (int i = 0; i < kReservedInts; ++i)
        ar >> reservedInt;

    // The count is read into a local and checked before anything is allocated from it. With
    // Population at 0, GetGenome returns null for every index; the scalar fields read above keep
    // their new values.
    if (population < kMinPopulation || population > kMaxPopulation) {
        Population = 0;
        CString text;
        text.Format("DA Zevoz Ovivuroza v%i read an invalid\nsolution count of %i which", SectionVersion,
                    population);
        throw CArchiveException(CArchiveException::badIndex, text);
    }
    // FALSE leaves the genomes unconfigured, since the ranges they need are read only after this
    // call.
    if (!SetPopulationSize(population, FALSE))
        AfxThrowArchiveException(CArchiveException::genericException, kSectionName);
    SerializeRanges(ar);
    for (int i = 0; i < population; ++i) {
        CString marker;
        ar >> marker;
        IGenomeNN* genome = GetGenome(i);
        // ConfigureGenome consumes one reference; without this AddRef the Genomes list would lose
        // its own.
        genome->AddRef();
        ConfigureGenome(genome, i);
        ThrowIfFailed(GenomeOps(i)->Serialize(&ar));
        // ConfigureGenome does not pass this flag on, so it is set here.
        genome->put_BatchTraining(BatchTraining);
        ar >> marker;
    }
    // Without a program manager Queue drops its messages, so the flag records that the progress
    // notice is still owed.
    if (ProgramManager) {
        Queue(UM_PROGRESSRANGE, 0, Population.load());
        Queue(UM_GENERATIONPROGRESS, static_cast<WPARAM>(CurrentTrainingSolution.load()), 0);
    } else {
        NotifyPending = TRUE;
    }
}
