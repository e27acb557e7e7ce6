// A temporary MIB database and helpers to compile module texts into it.
#pragma once

#include "mibc.h"
#include "msgs.h"
#include "panel.h"
#include "pool.h"
#include "session.h"

#include <oidbook.h>

#include <gtest/gtest.h>
#include <tempdir.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

namespace mibtest {

inline std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

inline void writeFile(const std::string& path, const std::string& text) {
    // The temporary stream is destroyed at the end of the statement, which flushes and closes it,
    // so the file is complete on disk when the function returns.
    std::ofstream(path, std::ios::binary) << text;
}

// A module importing the SMI names, around the given body.
inline std::string module(const std::string& body, const std::string& imports = "") {
    // The closing semicolon of the IMPORTS clause comes after the extra text, so imports must be
    // whole groups such as "mib-2 FROM RFC1213-MIB" without a semicolon of their own.
    return "TEST-MIB DEFINITIONS ::= BEGIN\n"
           "IMPORTS mgmt, private, enterprises, experimental, Counter, Gauge, TimeTicks, IpAddress,\n"
           "        NetworkAddress, Opaque FROM RFC1155-SMI\n" +
           imports + ";\n" + body + "\nEND\n";
}

class MibTest : public ::testing::Test {
protected:
    // The pool has to be created and locked before anything compiles, since an unlocked pool hands
    // out no memory.
    void SetUp() override {
        dir_ = tmp_.str();
        dict_ = dir_ + "/DBMIB.DBD";
        std::string error;
        ASSERT_TRUE(mibforge::createDatabase(dict_, &error)) << error;
        mibforge::pool::create(true);
        mibforge::pool::lockAll();
    }
    void TearDown() override {
        messages_.reset();
        mibforge::pool::destroy();
    }

    // Compiles text as one MIB file into the database.
    bool compile(const std::string& text, mibforge::HeadlessPanel::Options options = {}) {
        // Counting up gives module1.txt, module2.txt and so on, so a test that compiles several
        // texts keeps the earlier files.
        std::string path = dir_ + "/module" + std::to_string(++files_) + ".txt";
        writeFile(path, text);
        return compilePath(path, options);
    }
    bool compilePath(const std::string& path, mibforge::HeadlessPanel::Options options = {}) {
        // Assigning in place keeps the address of panel_ that messages_ points to, and drops the
        // questions of an earlier compile.
        panel_ = mibforge::HeadlessPanel(options);
        messages_ = std::make_unique<mibforge::Messages>(&panel_);
        messages_->setDatabase(dict_);
        VistaTask task;
        EXPECT_EQ(oidbook::open(dict_, vista::OpenMode::Exclusive, false, &task), 0);
        mibforge::Compiler compiler(messages_.get(), &task);
        bool ok = compiler.compileFile(path);
        // The exclusive open ends here, before node(), dump() or another compile needs the
        // database.
        oidbook::close(&task);
        return ok;
    }

    bool node(const std::string& name, oidbook::Node& out) {
        // The library's path is shared by the whole process, so it is set for this one lookup and
        // replaced straight after.
        oidbook::setDatabasePath(dict_);
        bool ok = oidbook::findByName(name, out);
        oidbook::setDatabasePath("");
        return ok;
    }
    bool has(const std::string& name) {
        oidbook::Node n;
        return node(name, n);
    }
    std::string dump() {
        std::string out, error;
        EXPECT_TRUE(mibforge::dumpDatabase(dict_, &out, &error)) << error;
        return out;
    }
    // Texts of every message the panel was asked to show.
    std::string askedTexts() const {
        // Each question becomes one "title|text" line, in the order asked.
        std::string all;
        for (const auto& a : panel_.asked())
            all += a.title + "|" + a.text + "\n";
        return all;
    }
    std::string errFile() const { return readFile(dir_ + "/DBMIB.ERR"); }
    std::string hisFile() const { return readFile(dir_ + "/DBMIB.HIS"); }

    testkit::TempDir tmp_{"mibforge_test"};
    std::string dir_, dict_;
    int files_ = 0;
    mibforge::HeadlessPanel panel_;
    std::unique_ptr<mibforge::Messages> messages_;
};

} // namespace mibtest
