// A job over the recording fakes: a print mode stated as link tables in a
// resource file, the host's records with their defaults, and a spool
// function that keeps every byte.
#ifndef QZ_TESTS_JOB_JOBFIXTURE_H
#define QZ_TESTS_JOB_JOBFIXTURE_H

#include <dirent.h>
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "job/Tolva.h"
#include "job_interface.h"
#include "support/JobFakes.h"
#include "support/LinkTableBuilder.h"

class JobTest : public ::testing::Test {
protected:
    JobTest()
    {
        prt.version = 12;
        prt.src_format = 0;
        prt.prt_format = 1;  // CMYK: 4 planes
        prt.src_resolution = {360, 360};
        prt.prt_resolution = {720, 720};
        prt.src_paper_size = {3000, 4000};
        prt.src_print_area = {2900, 3900};
        prt.src_print_area_ex = {2950, 3950};
        prt.src_margin = {10, 20};
        prt.media_type = 3;
        prt.bit_p_color = 2;
        prt.ex_option = EX_OPTION_DM | EX_OPTION_NJ;
        prt.bin_ID = 530;
        prt.paper_ID = 256;
        prt.head_ID = -1;
        prt.lut_format = 1;
        prt.quality_type = 1;

        lt.Table(20050, {{10100, 1}, {10101, 1}});
        lt.Table(20000, {{10000, 3}, {10002, 5}});
        Format({});
        lt.Table(21000, {{12000, 1}, {12001, 2}, {12002, 3}, {12003, 4}});
    }

    // The format tables (plain, composite black, monochrome photo, mono)
    // with the mode id 0x25 and extra pairs.
    void Format(std::vector<qztest::LinkPair> extra, bool modeId = true)
    {
        std::vector<qztest::LinkPair> pairs{{11001, 0x40}, {11002, 1}, {11003, 2}};
        if (modeId) pairs.push_back({11025, 0x25});
        pairs.insert(pairs.end(), extra.begin(), extra.end());
        for (uint16_t id : {20500, 20520, 20540, 20560})
            lt.Table(id, pairs);
    }

    static int Spool(void* self, const void* data, unsigned n)
    {
        auto* t = static_cast<JobTest*>(self);
        if (t->spoolAnswer <= 0)
            return t->spoolAnswer;
        const auto* p = static_cast<const uint8_t*>(data);
        t->spooled.insert(t->spooled.end(), p, p + n);
        return static_cast<int>(n);
    }

    // Starts a job through the interface; its status.
    int Start()
    {
        path = lt.WriteFile();
        rsc[0] = path.c_str();
        opt = {"jfk-path", "mw-path", rsc, 1, &JobTest::Spool, this};
        return InitJob(&handle, &prt, &opt);
    }
    void StartOk() { ASSERT_EQ(Start(), 0); }

    CTolva& Job() { return *static_cast<CTolva*>(handle); }

    void TearDown() override
    {
        if (handle != nullptr)
            DestroyJob(handle);
    }

    qztest::FakeJob fakes;
    PRTSTRUCT3 prt{};
    TOLVAOPT opt{};
    qztest::LinkTableBuilder lt;
    std::string path;
    const char* rsc[1] = {nullptr};
    HTOLVA3 handle = nullptr;
    std::vector<uint8_t> spooled;
    int spoolAnswer = 1;
};

// Every debug log file in dir, concatenated.
inline std::string ReadLogs(const std::string& dir)
{
    std::string all;
    DIR* d = opendir(dir.c_str());
    if (d == nullptr)
        return all;
    while (dirent* e = readdir(d)) {
        if (e->d_name[0] == '.')
            continue;
        std::ifstream f(dir + "/" + e->d_name);
        std::stringstream s;
        s << f.rdbuf();
        all += s.str();
    }
    closedir(d);
    return all;
}

#endif
