/*
 * Checks the notification schedule through its file: what is scheduled, replaced, cancelled or
 * shown must be found by a second service opened on the same path. The clock is a lambda supplied
 * by the test, and the due check takes its time as an argument, so no test has to wait. Damaged
 * files are covered as well, and must lead to an empty schedule that can still be written.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "services/notify/LocalNotifications.h"
#include "support/TestSupport.h"

namespace tumbla {
namespace {

// Keeps the list's order, so comparing ids also checks the order in which the service returns
// them.
std::vector<int32_t> Ids(const std::vector<LocalNotification>& list) {
    std::vector<int32_t> ids;
    for (const auto& n : list) ids.push_back(n.id);
    return ids;
}

TEST(LocalNotifications, TheScheduleIsKeptInItsFileAndFallsDueOnTheOwnersClock) {
    test::TempDir dir;
    const std::string path = dir.DataPath() + LocalNotificationStandIn::FileName();
    int64_t now = 1'000'000;
    {
        LocalNotificationStandIn service(path, [&] { return now; });
        // Delays are given in seconds while due times are in milliseconds: a delay of 15 ends up
        // as now + 15'000.
        service.SendNotification(7, 30, "later", "b");
        service.SendNotification(5, 10, "soon", "a");
        service.SendNotification(9, 20, "gone", "c");
        service.SendNotification(5, 15, "soon again", "a2");  // the same id replaces
        service.CancelNotification(9);
        service.CancelNotification(42);  // not scheduled: nothing happens
        EXPECT_EQ(Ids(service.Pending()), (std::vector<int32_t>{5, 7}));
        EXPECT_EQ(service.Pending()[0].title, "soon again");
        EXPECT_EQ(service.Pending()[0].dueUnixMs, now + 15'000);
    }
    // A new process finds the same schedule.
    LocalNotificationStandIn again(path, [&] { return now; });
    ASSERT_EQ(Ids(again.Pending()), (std::vector<int32_t>{5, 7}));
    // The due moment itself counts: at 1'014'999 nothing is due yet, at 1'015'000 the notification
    // with id 5 is.
    EXPECT_TRUE(again.TakeDue(now + 14'999).empty());
    const auto due = again.TakeDue(now + 15'000);
    ASSERT_EQ(Ids(due), (std::vector<int32_t>{5}));
    EXPECT_EQ(due[0].message, "a2");
    EXPECT_EQ(Ids(again.Pending()), (std::vector<int32_t>{7}));
    // This third service reads the file while the previous one is still alive, so the removal must
    // already be written by TakeDue and not at destruction.
    EXPECT_EQ(Ids(LocalNotificationStandIn(path, [&] { return now; }).Pending()), (std::vector<int32_t>{7}))
        << "a shown notification is gone from the file too";
}

TEST(LocalNotifications, AScheduleFileThatIsNotOneStartsEmptyAndIsReplacedAtTheNextChange) {
    test::TempDir dir;
    const std::string path = dir.DataPath() + LocalNotificationStandIn::FileName();
    // Three kinds of damage: text that is not JSON, valid JSON that is an object and not a list,
    // and a list whose entries are an object with a text id and a bare number.
    for (const char* text : {"{not json", "{\"id\":1}", "[{\"id\":\"x\",\"due\":1}, 3]"}) {
        std::ofstream(path) << text;
        LocalNotificationStandIn service(path, [] { return int64_t{0}; });
        EXPECT_TRUE(service.Pending().empty()) << text;
        // A delay of 0 is due at once but stays pending, because nothing here takes it with
        // TakeDue.
        service.SendNotification(1, 0, "t", "m");
        EXPECT_EQ(Ids(LocalNotificationStandIn(path, [] { return int64_t{0}; }).Pending()),
                  (std::vector<int32_t>{1}));
        std::filesystem::remove(path);
    }
}

}  // namespace
}  // namespace tumbla
