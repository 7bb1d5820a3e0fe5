/*
 * Supplies what the exports and the application object need to run Evolvia as a COM server. Class
 * requests are served through the module object, which is built from a fixed class table.
 * Registration and the debug setting are passed on to shared server helpers with Evolvia's own
 * names. Texts come from a table held in the code.
 */
#include "servers/evolvia/EvolviaModule.h"

#include "foundation/system/DebugTracer.h"
#include "foundation/system/ExceptionExt.h"
#include "foundation/system/ServerModule.h"
#include "interfaces/IChromosomeNN.h"
#include "interfaces/IGeneticNN.h"
#include "interfaces/IGenomeNN.h"
#include "servers/evolvia/ChromosomeNN.h"
#include "servers/evolvia/GeneticNN.h"
#include "servers/evolvia/Genetics.h"
#include "servers/evolvia/GenomeNN.h"

namespace {

// The three NN classes have creators that build an object; the other four are registered with
// CreateAggregatedOnly. "Both" lets COM hand out direct pointers in either apartment kind, so
// methods can run on several threads at once.
const ComClassEntry kEvolviaClasses[] = {
    {&CLSID_GeneticNN, "EvolviaCOM.GeneticNN.1", "EvolviaCOM.GeneticNN", "GeneticNN Class", "Both",
     &CreateGeneticNN, &LIBID_EVOLVIACOMLib},
    {&CLSID_GenomeNN, "EvolviaCOM.GenomeNN.1", "EvolviaCOM.GenomeNN", "GenomeNN Class", "Both",
     &CreateGenomeNN, &LIBID_EVOLVIACOMLib},
    {&CLSID_ChromosomeNN, "EvolviaCOM.ChromosomeNN.1", "EvolviaCOM.ChromosomeNN", "ChromosomeNN Class",
     "Both", &CreateComObject<CChromosomeNN>, &LIBID_EVOLVIACOMLib},
    {&CLSID_Genetics, "EvolviaCOM.Genetics.1", "EvolviaCOM.Genetics", "Genetics Class", "Both",
     &CreateAggregatedOnly, &LIBID_EVOLVIACOMLib},
    {&CLSID_Genome, "EvolviaCOM.Genome.1", "EvolviaCOM.Genome", "Genome Class", "Both", &CreateAggregatedOnly,
     &LIBID_EVOLVIACOMLib},
    {&CLSID_Chromosome, "EvolviaCOM.Chromosome.1", "EvolviaCOM.Chromosome", "Chromosome Class", "Both",
     &CreateAggregatedOnly, &LIBID_EVOLVIACOMLib},
    {&CLSID_Allele, "EvolviaCOM.Allele.1", "EvolviaCOM.Allele", "Allele Class", "Both", &CreateAggregatedOnly,
     &LIBID_EVOLVIACOMLib},
};

// A new text needs an id in the header's enum and a row here; without the row the lookup yields an
// empty string.
const struct {
    UINT id;
    const char* text;
} kEvolviaStrings[] = {
    {IDS_EVOLVIA_PROJNAME, "EvolviaCOM"},
    {IDS_EVOLVIA_NO_NETS_INTERFACE, "Failed to Get Nets\nInterface for Training"},
    {IDS_EVOLVIA_BAD_NETS_DATA,
     "Error with Data.  Cannot Initialize Nets.\nContact Quarvex Technologies for further support."},
};

} // namespace

CComServerModule& GetEvolviaModule()
{
    // Built on the first call, so the order in which globals are constructed does not matter.
    static CComServerModule module(kEvolviaClasses, kEvolviaVersion, "Evolvia");
    return module;
}

HRESULT RegisterEvolviaTypeLib()
{
    return RegisterTypeLibKey(LIBID_EVOLVIACOMLib, kEvolviaTypeLibVersion, kEvolviaTypeLibName);
}

HRESULT UnregisterEvolviaTypeLib()
{
    return UnregisterTypeLibKey(LIBID_EVOLVIACOMLib);
}

DWORD ReadEvolviaDebugMode()
{
    return ReadServerDebugMode("Evolvia");
}

void StartEvolviaModule()
{
    // Installed first, so a fault while the tracer starts is already translated.
    InstallExceptionTranslator();
    InitDebugTracer();
}

CString LoadEvolviaString(UINT id)
{
    for (const auto& s : kEvolviaStrings)
        if (s.id == id) return s.text;
    return CString();
}
