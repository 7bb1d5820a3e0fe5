/*
 * Checks the constant identity and dispatch tables of seven controls, without creating a control.
 * Two tests walk one shared list of identities and apply rules that hold for each entry: distinct
 * ids, names and GUIDs, and the presence of the stock members. The others probe single tables, by
 * id with FindDispEntry and by name with QXDispIdsOfNames, or compare literal values such as
 * packed versions and event parameters.
 */
#include "interfaces/_DQXCommon.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "interfaces/_DQXButton.h"
#include "interfaces/_DQXCheck.h"
#include "interfaces/_DQXGroup.h"
#include "interfaces/_DQXProgress.h"
#include "interfaces/_DQXRadio.h"
#include "interfaces/_DQXSlider.h"
#include "interfaces/_DQXStatic.h"

namespace {

// The table and GUID tests loop over this list, so a control left out of it escapes those checks.
const QXControlIdentity* const kControls[] = {
    &kQXProgressIdentity, &kQXStaticIdentity, &kQXGroupIdentity, &kQXButtonIdentity,
    &kQXSliderIdentity,   &kQXCheckIdentity,  &kQXRadioIdentity,
};

std::string Lower(std::string s)
{
    // The cast to unsigned char matters: tolower is undefined for the negative values a plain char
    // can hold.
    for (char& c : s)
        c = static_cast<char>(tolower(static_cast<unsigned char>(c)));
    return s;
}

TEST(ControlInterfaces, EveryTableHasUniqueIdsAndNames)
{
    for (const QXControlIdentity* c : kControls) {
        SCOPED_TRACE(c->libName);
        // Fresh sets for each control: ids and names need to be unique within one table, while two
        // controls may share them.
        std::set<DISPID> ids;
        std::set<std::string> names;
        for (const QXDispEntry& e : c->dispatch) {
            EXPECT_TRUE(ids.insert(e.id).second) << e.name;
            EXPECT_TRUE(names.insert(Lower(e.name)).second) << e.name;
            // A second name that differs from the first only in case is skipped, as inserting it
            // would collide with the entry's own first name.
            if (e.dispName && Lower(e.dispName) != Lower(e.name)) {
                EXPECT_TRUE(names.insert(Lower(e.dispName)).second) << e.dispName;
            }
            EXPECT_TRUE(e.kind == QXDispKind::Method || e.paramCount == 0) << e.name;
        }
        // Every control has the five stock properties and the About box.
        for (DISPID stock : {DISPID_BACKCOLOR, DISPID_CAPTION, DISPID_ENABLED, DISPID_FONT, DISPID_FORECOLOR})
            EXPECT_NE(FindDispEntry(c->dispatch, stock), nullptr) << stock;
        const QXDispEntry* about = FindDispEntry(c->dispatch, DISPID_ABOUTBOX);
        // ASSERT leaves the test here, because the next line reads through the pointer.
        ASSERT_NE(about, nullptr);
        EXPECT_EQ(about->kind, QXDispKind::Method);
    }
}

TEST(ControlInterfaces, IdentifiersOfAModuleAreDistinct)
{
    // One set spans the controls, so seven controls with five GUIDs each must give 35 different
    // strings.
    std::set<std::string> guids;
    for (const QXControlIdentity* c : kControls) {
        for (const GUID* g : {c->libid, c->clsid, c->diid, c->eventsIid, c->pageClsid})
            EXPECT_TRUE(guids.insert(GuidToString(*g).str()).second) << c->libName;
    }
}

TEST(ControlInterfaces, NamesResolveByEitherNameWithoutRegardToCase)
{
    struct Case {
        std::span<const QXDispEntry> table;
        const char* name;
        DISPID id;
    };
    // Several rows reach one id by two names: "ProgressBarsSpacing" and "ProgressBarSpacing" both
    // give 47, and "backcolor" matches despite its lower case.
    const Case cases[] = {
        {kQXProgressDispatch, "ColorBackGnd", DISPID_BACKCOLOR},
        {kQXProgressDispatch, "backcolor", DISPID_BACKCOLOR},
        {kQXProgressDispatch, "ProgressBarsSpacing", 47},
        {kQXProgressDispatch, "ProgressBarSpacing", 47},
        {kQXProgressDispatch, "IndexedPosCurrent", 6},
        {kQXStaticDispatch, "Font", DISPID_FONT},
        {kQXStaticDispatch, "WebLink", 65},
        {kQXGroupDispatch, "Color Border", 10},
        {kQXGroupDispatch, "ShowToolTipText", 44},
        {kQXSliderDispatch, "Range Max", 2},
        {kQXSliderDispatch, "Buddy Window", 15},
        {kQXButtonDispatch, "ShowWindow", 9},
        {kQXRadioDispatch, "Radio Style", 5},
    };
    for (const Case& c : cases) {
        char* names[] = {const_cast<char*>(c.name)};
        DISPID id = 0;
        EXPECT_EQ(QXDispIdsOfNames(c.table, names, 1, &id), S_OK) << c.name;
        EXPECT_EQ(id, c.id) << c.name;
    }
}

TEST(ControlInterfaces, AnUnknownNameFailsAndMarksOnlyItself)
{
    char known[] = "Check";
    char unknown[] = "Value";
    // The null third name is marked DISPID_UNKNOWN like the unknown one, while the first still
    // gets its id although the call as a whole fails.
    char* names[] = {known, unknown, nullptr};
    DISPID ids[3] = {};
    EXPECT_EQ(QXDispIdsOfNames(kQXCheckDispatch, names, 3, ids), DISP_E_UNKNOWNNAME);
    EXPECT_EQ(ids[0], DISPID_QXCHECK_Check);
    EXPECT_EQ(ids[1], DISPID_UNKNOWN);
    EXPECT_EQ(ids[2], DISPID_UNKNOWN);
    EXPECT_EQ(QXDispIdsOfNames(kQXCheckDispatch, nullptr, 1, ids), E_POINTER);
}

TEST(ControlInterfaces, AddressArgumentsArePointerSized)
{
    for (DISPID id : {DISPID_QXPROGRESS_SetColorInfoBorder, DISPID_QXPROGRESS_IndexedRange,
                      DISPID_QXPROGRESS_DrawProgress}) {
        const QXDispEntry* e = FindDispEntry(kQXProgressDispatch, id);
        ASSERT_NE(e, nullptr);
        // An address held in a 32-bit integer would lose its upper half in a 64-bit process.
        EXPECT_EQ(e->params[1], VT_PTR) << e->name;
    }
    EXPECT_EQ(FindDispEntry(kQXSliderDispatch, DISPID_QXSLIDER_Buddy)->type, VT_PTR);
}

TEST(ControlInterfaces, PropertyVersionsPackMajorAndMinor)
{
    // The major number fills the upper 16 bits and the minor the lower: 0x00040005 is 4 and 5.
    EXPECT_EQ(kQXStaticIdentity.PropertyVersion(), 0x00040005u);
    EXPECT_EQ(kQXProgressIdentity.PropertyVersion(), 0x00010000u);
}

TEST(ControlInterfaces, SliderEventsCarryTheReportedPositions)
{
    // ASSERT guards the indexes 0 and 3 used below.
    ASSERT_EQ(std::size(kQXSliderEvents), 4u);
    EXPECT_EQ(kQXSliderEvents[0].id, 1);
    EXPECT_EQ(kQXSliderEvents[0].paramCount, 1);
    EXPECT_EQ(kQXSliderEvents[0].params[0], VT_I4);
    EXPECT_STREQ(kQXSliderEvents[3].dispName, "Pos2");
    EXPECT_EQ(kQXButtonEvents[0].id, DISPID_CLICK);
    EXPECT_TRUE(kQXProgressIdentity.events.empty());
}

} // namespace
