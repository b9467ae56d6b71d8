/*
 * Checks the trust decisions for alarm commands against an in-memory file system, so no real file,
 * owner or link is needed. FakePathFacts answers the questions that command_refusal and
 * setup_trust_refusal ask from two public maps, which a test edits before the call. The tests go
 * from the bare owner and mode rule, through the command with its folders, to the set-up file that
 * names the command. Most refusals are compared as whole sentences, so a change of wording fails
 * here too.
 */
#include "alarm_command/command_trust.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <map>

namespace alarm_command {
namespace {

constexpr uid_t run_uid = 1000;

class FakePathFacts final : public PathFacts {
  public:
    int status(const std::string& path, FileFacts& facts) override {
        const auto found = files.find(path);
        if (found == files.end()) {
            return ENOENT;
        }
        facts = found->second;
        return 0;
    }
    // Looks up the whole path once: a link on a parent folder or a chain of links is not followed.
    // The target must itself be in files, or the answer is ENOENT.
    int resolved(const std::string& path, std::string& real_path) override {
        const auto link = links.find(path);
        real_path = link != links.end() ? link->second : path;
        return files.count(real_path) != 0 ? 0 : ENOENT;
    }
    // A file of run_uid passes whatever its mode; for other owners the execute bit for others
    // decides, and group bits are ignored. A path not in files gets an entry with owner 0 and mode
    // 0, hence EACCES.
    int executable(const std::string& path) override {
        return (files[path].mode & S_IXOTH) != 0 || files[path].owner == run_uid ? 0 : EACCES;
    }
    uid_t run_user_id() override { return run_uid; }
    // Each folder up to / needs its own entry, since status answers ENOENT for a path that is
    // absent.
    std::map<std::string, FileFacts> files = {
        {"/", {0, S_IFDIR | 0755}},
        {"/usr", {0, S_IFDIR | 0755}},
        {"/usr/local", {0, S_IFDIR | 0755}},
        {"/usr/local/bin", {0, S_IFDIR | 0755}},
        {"/usr/local/bin/lab-notify", {0, S_IFREG | 0755}},
        {"/home", {0, S_IFDIR | 0755}},
        {"/home/lab", {run_uid, S_IFDIR | 0750}},
        {"/home/lab/notify me", {run_uid, S_IFREG | 0700}},
    };
    std::map<std::string, std::string> links;
};

TEST(CommandTrustTest, OwnershipAndWriteBitsDecide) {
    struct Case {
        FileFacts facts;
        const char* refusal;  // null: trusted
    };
    // 0664 adds the group's write bit (0020) and 0602 that of others (0002), so each bit is shown
    // to refuse by itself.
    const Case cases[] = {
        {{0, S_IFREG | 0644}, nullptr},
        {{run_uid, S_IFREG | 0600}, nullptr},
        {{1001, S_IFREG | 0644},
         "the file is owned by user 1001, not by root or the user the run "
         "goes on as"},
        {{0, S_IFREG | 0664}, "the file is writable by its group or by others"},
        {{run_uid, S_IFREG | 0602}, "the file is writable by its group or by others"},
    };
    for (const Case& c : cases) {
        const auto refusal = ownership_refusal(c.facts, run_uid, "the file");
        if (c.refusal == nullptr) {
            // The message after << is evaluated only when the expectation fails, so an empty
            // refusal is not dereferenced.
            EXPECT_FALSE(refusal) << *refusal;
        } else {
            EXPECT_EQ(refusal.value_or(""), c.refusal);
        }
    }
}

TEST(CommandTrustTest, TheCommandAndEveryFolderAboveItsRealFileAreChecked) {
    FakePathFacts facts;
    EXPECT_FALSE(command_refusal(facts, "/usr/local/bin/lab-notify", run_uid));
    EXPECT_FALSE(command_refusal(facts, "/home/lab/notify me", run_uid));

    FakePathFacts group_writable_folder;
    // Two levels above the file, so a check of the direct parent alone would miss it.
    group_writable_folder.files["/usr/local"].mode = S_IFDIR | 0775;
    EXPECT_EQ(
        command_refusal(group_writable_folder, "/usr/local/bin/lab-notify", run_uid).value_or(""),
        "the alarm command's folder /usr/local is writable by its group or by others");

    // A link is followed to the real file, whose own folders count.
    FakePathFacts linked;
    // Root owns this folder and the target passes by itself, so the write bits alone refuse; the
    // sticky bit (01000) does not excuse them.
    linked.files["/tmp"] = {0, S_IFDIR | 01777};
    linked.files["/tmp/x"] = {run_uid, S_IFREG | 0700};
    linked.links["/usr/local/bin/lab-notify"] = "/tmp/x";
    EXPECT_EQ(command_refusal(linked, "/usr/local/bin/lab-notify", run_uid).value_or(""),
              "the alarm command's folder /tmp is writable by its group or by others");

    FakePathFacts group_writable_file;
    group_writable_file.files["/usr/local/bin/lab-notify"].mode = S_IFREG | 0775;
    EXPECT_EQ(
        command_refusal(group_writable_file, "/usr/local/bin/lab-notify", run_uid).value_or(""),
        "the alarm command /usr/local/bin/lab-notify is writable by its group or by others");
}

TEST(CommandTrustTest, AMissingOrUnrunnableCommandIsRefused) {
    FakePathFacts facts;
    // Root's file without the execute bit for others: the fake answers EACCES, while owner and
    // write bits remain acceptable.
    facts.files["/usr/local/bin/lab-notify"].mode = S_IFREG | 0744;
    // Mode 0755 passes the fake's execute check, so the refusal must come from the file's kind.
    facts.files["/usr/local/bin/folder"] = {0, S_IFDIR | 0755};
    EXPECT_EQ(command_refusal(facts, "/usr/local/bin/lab-notify", run_uid).value_or(""),
              "the alarm command /usr/local/bin/lab-notify cannot be run by the user the run "
              "goes on as: Permission denied");
    EXPECT_EQ(command_refusal(facts, "/usr/local/bin/none", run_uid).value_or(""),
              "the alarm command /usr/local/bin/none cannot be found: No such file or directory");
    EXPECT_EQ(command_refusal(facts, "/usr/local/bin/folder", run_uid).value_or(""),
              "the alarm command /usr/local/bin/folder is not a regular file");
}

TEST(CommandTrustTest, ASetupFileNamingACommandMustBeTrustedItself) {
    FakePathFacts facts;
    // The set-up file is absent from the fake's map: it is judged by the facts passed in.
    EXPECT_FALSE(setup_trust_refusal({0, S_IFREG | 0644}, "/etc/tcmon/tcmon.toml",
                                     "/usr/local/bin/lab-notify", facts));
    EXPECT_EQ(setup_trust_refusal({0, S_IFREG | 0664}, "/etc/tcmon/tcmon.toml",
                                  "/usr/local/bin/lab-notify", facts)
                  .value_or(""),
              "the configuration file /etc/tcmon/tcmon.toml names an alarm command, but it is "
              "writable by its group or by others");
    EXPECT_EQ(setup_trust_refusal({1001, S_IFREG | 0600}, "/etc/tcmon/tcmon.toml",
                                  "/usr/local/bin/lab-notify", facts)
                  .value_or(""),
              "the configuration file /etc/tcmon/tcmon.toml names an alarm command, but it is "
              "owned by user 1001, not by root or the user the run goes on as");
    // The set-up file is now acceptable, so the refusal comes from the command's owner.
    facts.files["/usr/local/bin/lab-notify"].owner = 1001;
    EXPECT_TRUE(setup_trust_refusal({0, S_IFREG | 0644}, "/etc/tcmon/tcmon.toml",
                                    "/usr/local/bin/lab-notify", facts));
}

}  // namespace
}  // namespace alarm_command
