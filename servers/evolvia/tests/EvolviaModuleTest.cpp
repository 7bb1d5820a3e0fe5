/*
 * Checks the Evolvia server from two sides: as a registered library reached through COM, and as
 * classes linked straight into the test program. The EvolviaServer tests register the modules
 * first, then read the registry keys or create objects by class id and query them through their
 * interfaces. The EvolviaModule tests skip registration and call CGenetics, CreateAggregatedOnly
 * and the string table directly. The same method can answer differently on the two sides, as
 * PerformMutation does.
 */
#include "servers/evolvia/EvolviaModule.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "foundation/system/COMContainer.h"
#include "interfaces/IAllele.h"
#include "interfaces/IChromosome.h"
#include "interfaces/IChromosomeNN.h"
#include "interfaces/IGeneticNN.h"
#include "interfaces/IGenetics.h"
#include "interfaces/IGenome.h"
#include "interfaces/IGenomeNN.h"
#include "platform/core/Bstr.h"
#include "platform/core/ComPtr.h"
#include "platform/core/tests/ComTestSupport.h"
#include "servers/evolvia/Genetics.h"

namespace {

std::string ModulePath()
{
    return ZEVA_BINARY_DIR "/lib/zeva/Evolvia.so";
}

class EvolviaServer : public comtest::RegisteredModulesTest {
protected:
    // Synaptor.so is registered as well because a genome creates its network through that server;
    // without it the genome tests would have no network to find.
    EvolviaServer() : RegisteredModulesTest({"Evolvia.so", "Synaptor.so"}) {}
};

// The registry strings are built from these names: "Genome" gives the ProgID "EvolviaCOM.Genome.1"
// and the description "Genome Class". A class added to the server needs a row here to be covered
// by both the registration and the removal checks.
const struct {
    const CLSID* clsid;
    const char* name;
} kClasses[] = {
    {&CLSID_GeneticNN, "GeneticNN"}, {&CLSID_GenomeNN, "GenomeNN"}, {&CLSID_ChromosomeNN, "ChromosomeNN"},
    {&CLSID_Genetics, "Genetics"},   {&CLSID_Genome, "Genome"},     {&CLSID_Chromosome, "Chromosome"},
    {&CLSID_Allele, "Allele"},
};

} // namespace

TEST_F(EvolviaServer, RegistrationWritesTheSevenClassesAndTheTypeLibrary)
{
    // The path is made canonical because the InprocServer32 value is compared as plain text, where
    // a symbolic link or a ".." would make equal files look different.
    const std::string module = std::filesystem::canonical(ModulePath()).string();
    const std::string libid = GuidToString(LIBID_EVOLVIACOMLib).str();
    EXPECT_EQ(libid, "{646FBEE3-FD97-4383-9718-3C5649B239AC}");
    for (const auto& c : kClasses) {
        const std::string clsid = GuidToString(*c.clsid).str();
        const std::string progId = std::string("EvolviaCOM.") + c.name;
        const std::string description = std::string(c.name) + " Class";
        // A null value name reads the default value of the key; ThreadingModel is the only named
        // value checked. The versioned ProgID ends in ".1", and CurVer leads from the plain ProgID
        // to it.
        const struct {
            std::string path;
            const char* value;
            std::string expected;
        } keys[] = {
            {progId + ".1", nullptr, description},
            {progId + ".1\\CLSID", nullptr, clsid},
            {progId + "\\CurVer", nullptr, progId + ".1"},
            {"CLSID\\" + clsid, nullptr, description},
            {"CLSID\\" + clsid + "\\ProgID", nullptr, progId + ".1"},
            {"CLSID\\" + clsid + "\\VersionIndependentProgID", nullptr, progId},
            {"CLSID\\" + clsid + "\\InprocServer32", nullptr, module},
            {"CLSID\\" + clsid + "\\InprocServer32", "ThreadingModel", "Both"},
            {"CLSID\\" + clsid + "\\TypeLib", nullptr, libid},
        };
        for (const auto& k : keys)
            EXPECT_EQ(comtest::ReadClassesKeyValue(k.path, k.value), k.expected) << k.path;
    }
    EXPECT_EQ(comtest::ReadClassesKeyValue("TypeLib\\" + libid + "\\1.0"), "EvolviaCOM 1.0 Type Library");

    // Unregistering must take away what registering wrote, so the same class keys and the type
    // library key are read again and must now be missing.
    ASSERT_EQ(comtest::Registrar({"/u", "/s", ModulePath()}).exitCode, 0);
    for (const auto& c : kClasses)
        EXPECT_EQ(comtest::ReadClassesKeyValue("CLSID\\" + GuidToString(*c.clsid).str()), "(missing)")
            << c.name;
    EXPECT_EQ(comtest::ReadClassesKeyValue("TypeLib\\" + libid + "\\1.0"), "(missing)");
}

TEST_F(EvolviaServer, SolutionClassesAreCreatedByClassId)
{
    ComPtr<IGenomeNN> genome;
    ASSERT_EQ(genome.CoCreateInstance(CLSID_GenomeNN), S_OK);
    ComPtr<IGenome> genomeOps;
    ASSERT_EQ(genome.As(&genomeOps), S_OK);
    int rank = 0;
    EXPECT_EQ(genomeOps->get_Rank(&rank), S_OK);
    // A rank of -1 marks a genome that has not been ranked yet.
    EXPECT_EQ(rank, -1);
    // The genome made its chromosome and its network through the registered modules.
    CCOMContainer container;
    // Both calls fill the same container, each its own slot, so after them it holds the chromosome
    // and the network side by side.
    ASSERT_EQ(genome->get_ChromosomesInterface(&container), S_OK);
    ASSERT_EQ(genome->get_NetsInterface(&container), S_OK);
    ASSERT_NE(container.m_pChromosomeNN, nullptr);
    ASSERT_NE(container.m_pSynaptor, nullptr);
    int layers = 0;
    EXPECT_EQ(container.m_pChromosomeNN->get_Layers(&layers), S_OK);
    EXPECT_EQ(layers, 3);

    ComPtr<IChromosomeNN> chromosome;
    ASSERT_EQ(chromosome.CoCreateInstance(CLSID_ChromosomeNN), S_OK);
    ComPtr<IChromosome> chromosomeOps;
    EXPECT_EQ(chromosome.As(&chromosomeOps), S_OK);
    EXPECT_EQ(chromosomeOps->Reset(), S_OK);

    // Both are sources of events that have none.
    for (IUnknown* object :
         {static_cast<IUnknown*>(genome.Get()), static_cast<IUnknown*>(chromosome.Get())}) {
        // The event interface is chosen by comparing the pointer with the genome's. This works
        // because both sides of the comparison are cast from the same interface pointer.
        ComPtr<IConnectionPointContainer> points;
        ASSERT_EQ(object->QueryInterface(IID_IConnectionPointContainer, points.GetVoidAddressOf()), S_OK);
        ComPtr<IConnectionPoint> point;
        const IID& events = object == static_cast<IUnknown*>(genome.Get()) ? DIID__IGenomeNNEvents
                                                                           : DIID__IChromosomeNNEvents;
        EXPECT_EQ(points->FindConnectionPoint(events, &point), S_OK);
        ComPtr<ISupportErrorInfo> errors;
        ASSERT_EQ(object->QueryInterface(IID_ISupportErrorInfo, errors.GetVoidAddressOf()), S_OK);
        EXPECT_EQ(errors->InterfaceSupportsErrorInfo(IID_IGenome), S_FALSE);
    }
}

TEST_F(EvolviaServer, GeneticNNIsCreatedByClassIdWithItsDefaults)
{
    ComPtr<IGeneticNN> optimizer;
    ASSERT_EQ(optimizer.CoCreateInstance(CLSID_GeneticNN), S_OK);
    ComPtr<IGenetics> genetics;
    ASSERT_EQ(optimizer.As(&genetics), S_OK);
    double version = 0;
    EXPECT_EQ(genetics->get_Version(&version), S_OK);
    EXPECT_EQ(version, 3.49);
    // The optimiser's own IGenetics refuses mutation, while the plain CGenetics object tested
    // further down answers S_OK to the same call.
    EXPECT_EQ(genetics->PerformMutation(), E_NOTIMPL);

    const struct {
        HRESULT (STDMETHODCALLTYPE IGeneticNN::*get)(int*);
        int expected;
    } ints[] = {{&IGeneticNN::get_Population, 0},
                {&IGeneticNN::get_Generations, 1},
                {&IGeneticNN::get_MaxPassesAllowed, 1000},
                {&IGeneticNN::get_ScalingMethod, 5}};
    for (const auto& c : ints) {
        // Starting from -7, which no row expects, shows that the getter really wrote its result
        // and did not merely return S_OK.
        int value = -7;
        EXPECT_EQ((optimizer.Get()->*c.get)(&value), S_OK);
        EXPECT_EQ(value, c.expected);
    }
    double value = -1;
    EXPECT_EQ(optimizer->get_AvgValueDif(&value), S_OK);
    EXPECT_EQ(value, 100.0) << "before the second generation";
    EXPECT_EQ(optimizer->get_AvgEvalCorrelationCoef(&value), S_OK);
    EXPECT_EQ(value, 0.0);
    EXPECT_EQ(optimizer->get_AvgValueDif(nullptr), E_POINTER);
    int* none = nullptr;
    EXPECT_EQ(optimizer->GetSolutionsWeights(0, 1, nullptr, none), E_POINTER);

    // The population is made of genomes of the registered server.
    EXPECT_EQ(optimizer->put_CrossoverPercent(0.3), S_OK);
    EXPECT_EQ(optimizer->put_Population(25), S_OK);
    int n = 0;
    EXPECT_EQ(optimizer->get_NumberOfBestSolutions(&n), S_OK);
    // Truncation matters here: rounding 8.75 would give 9.
    EXPECT_EQ(n, 8) << "8.75 truncated";
    CCOMContainer container;
    // Genomes are numbered from zero, so 24 is the last of 25. One past the end gives S_FALSE,
    // which the SUCCEEDED macro accepts, so a caller has to compare with S_OK to notice it.
    EXPECT_EQ(optimizer->GetGenomesInterface(24, &container), S_OK);
    EXPECT_NE(container.m_pGenomeNN, nullptr);
    EXPECT_EQ(optimizer->GetGenomesInterface(25, &container), S_FALSE);

    ComPtr<IGeneticNN> second;
    ASSERT_EQ(second.CoCreateInstance(CLSID_GeneticNN), S_OK);
    // Both optimisers are alive at the same time, and their IDs must still tell them apart.
    ULONGLONG a = 0, b = 0;
    optimizer->get_ID(&a);
    second->get_ID(&b);
    EXPECT_NE(a, b);
}

TEST_F(EvolviaServer, GenericClassesExistOnlyInsideAnOuterObject)
{
    // The null second argument means there is no outer object, and that is what makes creation
    // fail for these four classes.
    for (const CLSID* clsid : {&CLSID_Genetics, &CLSID_Genome, &CLSID_Chromosome, &CLSID_Allele}) {
        IUnknown* object = nullptr;
        EXPECT_EQ(
            CoCreateInstance(*clsid, nullptr, CLSCTX_ALL, IID_IUnknown, reinterpret_cast<void**>(&object)),
            E_FAIL);
        EXPECT_EQ(object, nullptr);
    }
}

TEST_F(EvolviaServer, VersionAndNiceName)
{
    ComPtr<IChromosomeNN> loaded;
    // Creating an object makes COM load the server into this process before the helper examines
    // the module at the same path.
    ASSERT_EQ(loaded.CoCreateInstance(CLSID_ChromosomeNN), S_OK);
    comtest::ExpectVersionAndNiceName(ModulePath(), 3.49, "Evolvia");
}

TEST(EvolviaModule, GenericObjectsDoNothingButNameTheirFile)
{
    ComPtr<CGenetics> genetics(new CGenetics);
    EXPECT_EQ(genetics->CalculateFitness(TRUE), S_OK);
    EXPECT_EQ(genetics->PerformMutation(), S_OK);
    double version = -1;
    EXPECT_EQ(genetics->get_Version(&version), S_OK);
    // The plain object returns S_OK but leaves the output alone, so the -1 set beforehand is still
    // there.
    EXPECT_EQ(version, -1);
    BSTR path = nullptr;
    ASSERT_EQ(genetics->get_dllFilePath(&path), S_OK);
    // CGenetics is linked into the test program here, so the file it names is the running
    // executable and not Evolvia.so.
    EXPECT_EQ(std::filesystem::canonical(path), std::filesystem::canonical("/proc/self/exe"));
    // The returned string belongs to the caller, who has to free it.
    SysFreeString(path);
    EXPECT_EQ(genetics->get_dllFilePath(nullptr), E_POINTER);

    IUnknown* outer = static_cast<IGenetics*>(genetics.Get());
    // The pointer starts out non-null so that the null check below proves the refusal cleared it.
    void* out = &outer;
    EXPECT_EQ(CreateAggregatedOnly(nullptr, outer, IID_IUnknown, &out), CLASS_E_NOAGGREGATION);
    EXPECT_EQ(out, nullptr);
}

TEST(EvolviaModule, StringTable)
{
    EXPECT_EQ(LoadEvolviaString(IDS_EVOLVIA_PROJNAME), CString("EvolviaCOM"));
    EXPECT_EQ(LoadEvolviaString(IDS_EVOLVIA_NO_NETS_INTERFACE),
              CString("Failed to Get Nets\nInterface for Training"));
    EXPECT_EQ(
        LoadEvolviaString(IDS_EVOLVIA_BAD_NETS_DATA),
        CString(
            "Error with Data.  Cannot Initialize Nets.\nContact Quarvex Technologies for further support."));
    EXPECT_EQ(LoadEvolviaString(1), CString());
}
