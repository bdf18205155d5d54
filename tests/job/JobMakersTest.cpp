#include <gtest/gtest.h>

#include "halftone/engine/JFKDLL.h"
#include "job/JobMakers.h"
#include "passengine/frontend/IRACDLL.h"
#include "passengine/frontend/IRACInit.h"
#include "support/JobFakes.h"

namespace {

// The int a call throws, or 0.
template <typename F>
int ThrownInt(F f)
{
    try {
        f();
    } catch (int e) {
        return e;
    }
    return 0;
}

// The halftone engine is linked in: its binder binds. Both page objects are
// built, and refuse a block without geometry as an illegal parameter.
TEST(JobMakers, DefaultsBindTheHalftoneEngineAndBuildThePageObjects)
{
    tagJOBMAKERS m = DefaultJobMakers();
    CJFKDLL* binder = m.EngineBinder("jfk");
    ASSERT_NE(binder, nullptr);
    EXPECT_NE(binder->m_proc.Halftone, nullptr);
    EXPECT_NE(binder->m_proc.ResetSwitchingPos, nullptr);
    delete binder;
    tagHTINITSTRUCT ht{};
    EXPECT_EQ(ThrownInt([&] { delete m.PageObject(&ht, JOB_ROUTE_PAGE_IMAGE, 0, 0); }), -204);
    EXPECT_EQ(ThrownInt([&] { delete m.PageObject(&ht, JOB_ROUTE_RASTER, 0, 0); }), -204);
}

// The pass engine is linked in: its binder binds, and the output module
// builds the engine wrapper (an init block without binder or geometry is
// refused as a bad parameter).
TEST(JobMakers, PassEngineDefaultsBuildTheWrapper)
{
    tagJOBMAKERS m = DefaultJobMakers();
    CIRACDLL* binder = m.PassEngineBinder("mw");
    ASSERT_NE(binder, nullptr);
    EXPECT_NE(binder->m_proc.StartJob, nullptr);
    tagIRACINITSTRUCT irac{};
    const char* text = nullptr;
    try {
        delete m.OutputModule(&irac);
    } catch (const char* e) {
        text = e;
    }
    EXPECT_STREQ(text, "Illegal Parameter Exception");
    delete binder;
}

TEST(JobMakers, FakesAreInstalledAndRemoved)
{
    const auto before = JobMakers().OutputModule;
    {
        qztest::FakeJob fakes;
        EXPECT_NE(JobMakers().OutputModule, before);
        tagIRACINITSTRUCT init{};
        init.ulModeId = 7;
        CMWOutput* out = JobMakers().OutputModule(&init);
        ASSERT_NE(fakes.lastIrac, nullptr);
        EXPECT_EQ(fakes.iracInits.at(0).ulModeId, 7u);
        // The output module passes lines on and leaves blank lines to the engine.
        EXPECT_EQ(out->RasterOut(2, 10, nullptr, 100), 0);
        EXPECT_EQ(out->EmptyRasterOut(5, 12), 0);
        delete out;
        EXPECT_EQ(fakes.lastIrac, nullptr);
        EXPECT_EQ(fakes.Calls(), (std::vector<std::string>{"output.new", "irac.RasterOut 2 10 100",
                                                           "output.delete", "irac.delete"}));
    }
    EXPECT_EQ(JobMakers().OutputModule, before);
}

}  // namespace
