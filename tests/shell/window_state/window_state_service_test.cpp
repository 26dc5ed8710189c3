/*
 * Checks the window state service from the outside by starting it inside a Launch, which runs the
 * application over a headless backend with a given state folder. Launch records each operation
 * applied to a window, exposes the in-memory entries through cache(), and writes the file on
 * quit(). The tests cover several behaviours: a state file that cannot be read is rejected whole;
 * saved geometry is fitted to the monitors at hand; moves, resizes and close requests update the
 * cache; the normal geometry of a maximised or full-screen window is kept through prev_x and
 * prev_y; and saving replaces the file whole, keeping its mode and symbolic link.
 */
#include "shell/window_state/window_state_service.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <functional>

#include "shell/window_state/launch.hpp"
#include "shell/window_state/special_files.hpp"

namespace orvane::shell::window_state {
namespace {

namespace fs = std::filesystem;
using host::Monitor;
using Operations = std::vector<std::string>;

// The expected file text is built by the same serializer the service writes with, so comparisons
// are byte for byte and do not depend on formatting.
std::string file_with(const WindowStates& states) {
    return serialize_state_file(states);
}

// Read in WindowState's member order, these values are {1000, 700, 100, 50, 0, 0, false, true,
// true, false}, which several cases rely on. substr(1) drops the opening brace so other members
// can be spliced in ahead of these.
const std::string kEntry =
    R"({"width": 1000, "height": 700, "x": 100, "y": 50, "prev_x": 0, "prev_y": 0,)"
    R"( "maximized": false, "visible": true, "decorated": true, "fullscreen": false})";

// Each test gets a fresh temporary directory; folder() is the application's state folder inside
// it, and file() is the hidden state file in that folder.
class WindowStateFile : public ::testing::Test {
  protected:
    fs::path folder() const { return dir.path() / "app.orvane.desktop"; }
    fs::path file() const { return folder() / ".window-state.json"; }
    testing::TempDir dir;
};

// A single bad entry discards every entry, including the well-formed "other", and quitting then
// writes only the live main window.
TEST_F(WindowStateFile, AFileThatDoesNotReadIsIgnoredAsAWholeAndReplacedAtExit) {
    struct Case {
        const char* name;
        std::optional<std::string> file;
    };
    // Each case is a file the reader must reject: an absent file, an empty object, an array with a
    // zero size, an object missing members, a member given twice (spliced before kEntry's own
    // width), a negative width, and a fractional integer.
    const Case cases[] = {
        {"no file", std::nullopt},
        {"empty object", "{}"},
        {"an entry equal to the default",
         R"({"main": [0, 0, 0, 0, 0, 0, false, true, true, false]})"},
        {"missing member", R"({"other": )" + kEntry + R"(, "main": {"width": 1000}})"},
        {"member twice",
         R"({"other": )" + kEntry + R"(, "main": {"width": 1, )" + kEntry.substr(1) + "}"},
        {"negative width", R"({"other": )" + kEntry +
                               R"(, "main": [-1, 700, 100, 50, 0, 0, false, true, true, false]})"},
        {"1.5 as an integer",
         R"({"other": )" + kEntry +
             R"(, "main": [1.5, 700, 100, 50, 0, 0, false, true, true, false]})"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The folder is removed between cases, so each case starts with no file and no leftover
        // copies, and the save must create the folder again.
        fs::remove_all(folder());
        if (c.file) testing::write_file(file(), *c.file);
        // Launch reads the state file while starting, before any window operation is recorded.
        Launch launch(folder());
        // Nothing saved: the live window is recorded and shown, and "other" is gone too.
        EXPECT_EQ(launch.main().operations, (Operations{"show", "focus"}));
        // kCreatedMain is the entry for the window as it was created; the tracking cases below
        // show it as 800 by 600 at 560,240.
        EXPECT_EQ(launch.cache(), (WindowStates{{"main", kCreatedMain}}));
        launch.quit();
        EXPECT_EQ(testing::read_file(file()), file_with({{"main", kCreatedMain}}));
        // Exactly one entry in the folder means the save left no temporary copy behind.
        EXPECT_EQ(std::distance(fs::directory_iterator(folder()), fs::directory_iterator()), 1);
    }
}

TEST_F(WindowStateFile, RestoresTheSavedStateFittedToTheMonitorsOfToday) {
    // The work area leaves 30 pixels of the primary monitor to a panel.
    const Monitor primary{"one", {1920, 1080}, {0, 0}, {1920, 1050}, {0, 0}, 1};
    // Monitor values are given as name, size, position, work area size, work area position and
    // scale; this monitor sits directly to the right of the primary one.
    const Monitor second{"two", {1280, 1024}, {1920, 0}, {1280, 1024}, {1920, 0}, 1};
    const Monitor small{"small", {800, 480}, {0, 0}, {800, 480}, {0, 0}, 1};
    // The restore issues its operations in this order: decorations, position, size, full screen,
    // then show and focus. An empty position means no set_position call is expected.
    auto applied = [](std::string position, std::string size) {
        Operations operations{"set_decorations true"};
        if (!position.empty()) operations.push_back("set_position " + position);
        operations.push_back("set_size " + size);
        for (const char* rest : {"set_fullscreen false", "show", "focus"})
            operations.push_back(rest);
        return operations;
    };
    struct Case {
        const char* name;
        WindowState saved;
        std::vector<Monitor> monitors;
        Operations operations;
    };
    // Centring uses the primary monitor's work area. For example, 800 by 600 gives x = (1920 -
    // 800) / 2 = 560 and y = (1050 - 600) / 2 = 225. A maximised window of 1000 by 700 gives
    // 460,175. The minimum size shown is 420 by 600. In the wrap cases, x = 5000 lies off the
    // monitor, so the width is cut to 1920 and the window centred, and the height of 100 is raised
    // to 600: 0,225.
    const Case cases[] = {
        {"inside the monitor",
         {1000, 700, 100, 50, 0, 0, false, true, true, false},
         {primary},
         applied("100,50", "1000x700")},
        {"one corner on the monitor: the place is the user's",
         {800, 600, -500, 100, 0, 0, false, true, true, false},
         {primary},
         applied("-500,100", "800x600")},
        {"on the second monitor",
         {800, 600, 2000, 100, 0, 0, false, true, true, false},
         {primary, second},
         applied("2000,100", "800x600")},
        {"on a monitor that is gone: centred in the primary's work area",
         {800, 600, 2000, 100, 0, 0, false, true, true, false},
         {primary},
         applied("560,225", "800x600")},
        {"a negative place off every monitor: centred",
         {800, 600, -5000, -3000, 0, 0, false, true, true, false},
         {primary},
         applied("560,225", "800x600")},
        {"100000 by 100000: cut to the work area, from its corner",
         {100000, 100000, 0, 0, 0, 0, false, true, true, false},
         {primary},
         applied("0,0", "1920x1050")},
        {"30000 by 30000 placed inside: cut, and pulled to the work area's corner",
         {30000, 30000, 100, 100, 0, 0, false, true, true, false},
         {primary},
         applied("0,0", "1920x1050")},
        {"only too wide: only the width is cut and the row kept",
         {5000, 600, 100, 100, 0, 0, false, true, true, false},
         {primary},
         applied("0,100", "1920x600")},
        {"cut to the monitor it mostly lies on",
         {2500, 1000, 2000, 0, 0, 0, false, true, true, false},
         {primary, second},
         applied("1920,0", "1280x1000")},
        {"never below the window's minimum size",
         {200, 100, 100, 50, 0, 0, false, true, true, false},
         {primary},
         applied("100,50", "420x600")},
        {"a work area smaller than the minimum size",
         {1000, 700, 0, 0, 0, 0, false, true, true, false},
         {small},
         applied("0,0", "800x600")},
        // In 32-bit sums 5000 + 4294962396 wraps to 100, a point on the monitor.
        {"x plus width would wrap onto the monitor",
         {4294962396u, 100, 5000, 100, 0, 0, false, true, true, false},
         {primary},
         applied("0,225", "1920x600")},
        {"y plus height would wrap onto the monitor",
         {500, 4294962396u, 100, 5000, 0, 0, false, true, true, false},
         {primary},
         applied("710,0", "500x1050")},
        {"the far edges of the coordinate range",
         {UINT32_MAX, UINT32_MAX, INT32_MAX, INT32_MAX, 0, 0, false, true, true, false},
         {primary},
         applied("0,0", "1920x1050")},
        {"no monitor at all: the size as saved, the place as created",
         {1000, 700, 100, 50, 0, 0, false, true, true, false},
         {},
         applied("", "1000x700")},
        {"saved not visible: neither shown nor focused, never hidden",
         {1000, 700, 100, 50, 0, 0, false, false, true, false},
         {primary},
         {"set_decorations true", "set_position 100,50", "set_size 1000x700",
          "set_fullscreen false"}},
        {"undecorated and full screen",
         {1000, 700, 100, 50, 0, 0, false, true, false, true},
         {primary},
         {"set_decorations false", "set_position 100,50", "set_size 1000x700",
          "set_fullscreen true", "show", "focus"}},
        // The place a maximised window returns to is what must lie on a monitor, since that is
        // where it goes.
        {"maximised, returning to a place below the screen: centred",
         {1000, 700, 0, 0, 583, 1920, true, true, true, false},
         {primary},
         {"set_decorations true", "set_position 460,175", "set_size 1000x700", "maximize",
          "set_fullscreen false", "show", "focus"}},
        {"maximised, returning to a place on the screen",
         {1000, 700, 0, 0, 300, 200, true, true, true, false},
         {primary},
         {"set_decorations true", "set_position 300,200", "set_size 1000x700", "maximize",
          "set_fullscreen false", "show", "focus"}},
    };
    // The state file is overwritten for each case, and the monitor list is given to the headless
    // backend before the launch.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        testing::write_file(file(), file_with({{"main", c.saved}}));
        host::headless::HeadlessOptions options;
        options.monitors = c.monitors;
        Launch launch(folder(), options);
        EXPECT_EQ(launch.main().operations, c.operations);
        // Every case ends visible, even when the saved state was hidden, because a restore only
        // shows and never hides.
        EXPECT_TRUE(launch.main().state.visible);
        // Restoring changes no entry: the file keeps what was read until the next save.
        EXPECT_EQ(launch.cache(), (WindowStates{{"main", c.saved}}));
        // The file on disk is unchanged after the restore, because nothing is saved until quit or
        // an explicit save.
        EXPECT_EQ(testing::read_file(file()), file_with({{"main", c.saved}}));
    }
}

// Each answer about a monitor may cost the display server a round trip, before the page loads.
TEST_F(WindowStateFile, AsksForThePrimaryMonitorOnlyForAWindowThatLiesOnNoMonitor) {
    struct Case {
        const char* name;
        std::optional<WindowState> saved;
        int queries;
    };
    // A primary monitor query is expected only when the saved place lies on no monitor, since
    // centring needs that monitor's work area.
    const Case cases[] = {
        {"no saved state", std::nullopt, 0},
        {"on the monitor", WindowState{1000, 700, 100, 50, 0, 0, false, true, true, false}, 0},
        {"on no monitor", WindowState{800, 600, 5000, 100, 0, 0, false, true, true, false}, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // With no saved state, the file is deleted so that the launch creates the window as
        // configured.
        if (c.saved)
            testing::write_file(file(), file_with({{"main", *c.saved}}));
        else
            std::filesystem::remove(file());
        Launch launch(folder());
        // The headless backend counts primary_monitor_queries per launch, so each case checks its
        // own count.
        EXPECT_EQ(launch.h.backend->primary_monitor_queries, c.queries);
    }
}

TEST_F(WindowStateFile, AMaximisedWindowComesBackMaximisedWithItsNormalGeometry) {
    {
        Launch first(folder());
        // The first move records the created position in prev_x and prev_y; the resize sets the
        // normal size to 1000 by 700.
        first.h.backend->move("main", {300, 200});
        first.h.backend->resize("main", {1000, 700});
        // The window manager maximises: the window moves and grows, and says it is maximised.
        first.main().state.maximized = true;
        first.h.backend->move("main", {0, 0});
        first.h.backend->resize("main", {1920, 1050});
        first.quit();
    }
    EXPECT_EQ(testing::read_file(file()),
              file_with({{"main", {1000, 700, 0, 0, 300, 200, true, true, true, false}}}));

    // Because the entry is maximised, the restore positions the window at prev_x and prev_y,
    // 300,200, rather than at x and y, before it maximises.
    Launch second(folder());
    EXPECT_EQ(second.main().operations,
              (Operations{"set_decorations true", "set_position 300,200", "set_size 1000x700",
                          "maximize", "set_fullscreen false", "show", "focus"}));
    EXPECT_TRUE(second.main().state.maximized);
    // The window system then reports where the maximised window is; quitting again keeps the
    // normal geometry for the launch after.
    second.h.backend->move("main", {0, 0});
    second.h.backend->resize("main", {1920, 1050});
    second.quit();
    EXPECT_EQ(testing::read_file(file()),
              file_with({{"main", {1000, 700, 0, 0, 300, 200, true, true, true, false}}}));
}

// The first move stores the created 560,240 in prev_x and prev_y. The moves and resizes made in
// full screen are not recorded, and neither is the screen-filling geometry the window reports when
// quit refreshes the entry.
TEST_F(WindowStateFile, AFullScreenWindowComesBackWithItsNormalGeometry) {
    {
        Launch first(folder());
        first.h.backend->move("main", {300, 200});
        first.h.backend->resize("main", {900, 700});
        // Full screen as the window manager makes it: the window says so, then fills the screen.
        first.main().state.fullscreen = true;
        first.h.backend->move("main", {0, 0});
        first.h.backend->resize("main", {1920, 1080});
        first.main().state.outer_position = {0, 0};
        first.main().state.inner_size = {1920, 1080};
        first.quit();
    }
    // 900 by 700 at 300,200 is the geometry from before full screen; 560,240 is where the window
    // was before that first move.
    const WindowState saved{900, 700, 300, 200, 560, 240, false, true, true, true};
    EXPECT_EQ(testing::read_file(file()), file_with({{"main", saved}}));

    Launch second(folder());
    // The normal geometry first, for the window manager to return to when full screen ends.
    EXPECT_EQ(second.main().operations,
              (Operations{"set_decorations true", "set_position 300,200", "set_size 900x700",
                          "set_fullscreen true", "show", "focus"}));
    // Moving back to 300,200, where the entry already is, keeps 560,240 as the previous position.
    // Only the full-screen flag changes in the file.
    second.main().state.fullscreen = false;
    second.h.backend->move("main", {300, 200});
    second.h.backend->resize("main", {900, 700});
    second.quit();
    WindowState left = saved;
    left.fullscreen = false;
    EXPECT_EQ(testing::read_file(file()), file_with({{"main", left}}));
}

TEST_F(WindowStateFile, QuittingWhileHiddenSavesNotVisibleAndTheNextLaunchDoesNotShow) {
    {
        Launch first(folder());
        // In the headless backend, a close request hides the main window instead of destroying it,
        // as the assertion checks.
        first.h.backend->request_close("main");
        ASSERT_FALSE(first.main().state.visible);
        first.quit();
    }
    WindowState hidden = kCreatedMain;
    hidden.visible = false;
    EXPECT_EQ(testing::read_file(file()), file_with({{"main", hidden}}));

    Launch second(folder());
    // A hidden entry is restored without show or focus, and without a hide.
    EXPECT_EQ(second.main().operations, (Operations{"set_decorations true", "set_position 560,240",
                                                    "set_size 800x600", "set_fullscreen false"}));
    EXPECT_TRUE(second.main().state.visible);  // created visible, and restoring never hides
}

TEST_F(WindowStateFile, EntriesOfOtherLabelsSurviveASaveWithoutTheirUnknownMembers) {
    // The "settings" entry carries an unknown member "extra" ahead of the kEntry members. It is
    // still read, and it is written back without that member.
    testing::write_file(file(), R"({"main": )" + kEntry +
                                    R"(, "settings": {"extra": {"a": [1]}, )" + kEntry.substr(1) +
                                    "}");
    Launch launch(folder());
    launch.h.backend->move("main", {10, 20});
    launch.quit();
    const WindowState settings{1000, 700, 100, 50, 0, 0, false, true, true, false};
    // Moving from 100,50 to 10,20 makes 100,50 the previous position; "settings" is written back
    // with only the known members.
    const WindowState main{1000, 700, 10, 20, 100, 50, false, true, true, false};
    EXPECT_EQ(testing::read_file(file()), file_with({{"main", main}, {"settings", settings}}));
}

TEST_F(WindowStateFile, TracksMovesResizesAndCloseRequests) {
    using Step = std::function<void(Launch&)>;
    struct Case {
        const char* name;
        Step step;
        WindowState expected;
    };
    // Each helper returns a step that drives backend events. set changes the window's state
    // directly, with no event, so that the next event sees it.
    auto moved = [](int32_t x, int32_t y) {
        return [=](Launch& l) { l.h.backend->move("main", {x, y}); };
    };
    auto resized = [](uint32_t w, uint32_t h) {
        return [=](Launch& l) { l.h.backend->resize("main", {w, h}); };
    };
    auto then = [](Step first, Step second) {
        return [=](Launch& l) {
            first(l);
            second(l);
        };
    };
    auto set = [](std::function<void(host::headless::HeadlessWindow&)> change) {
        return [=](Launch& l) { change(l.main()); };
    };
    // Each case starts from kCreatedMain. A move records the place it left in prev_x and prev_y. A
    // close request refreshes the entry from the window and records visible as false.
    const Case cases[] = {
        {"a move keeps the position it left",
         moved(300, 200),
         {800, 600, 300, 200, 560, 240, false, true, true, false}},
        {"two moves",
         then(moved(300, 200), moved(-10, 5)),
         {800, 600, -10, 5, 300, 200, false, true, true, false}},
        {"a move to where the window already is keeps the position it left",
         then(moved(300, 200), moved(300, 200)),
         {800, 600, 300, 200, 560, 240, false, true, true, false}},
        {"a move while minimised is not recorded",
         then(set([](auto& w) { w.state.minimized = true; }), moved(300, 200)), kCreatedMain},
        {"a move whose minimised query fails counts as not minimised",
         then(set([](auto& w) { w.failing = {"is_minimized"}; }), moved(300, 200)),
         {800, 600, 300, 200, 560, 240, false, true, true, false}},
        {"a resize", resized(1000, 700), {1000, 700, 560, 240, 0, 0, false, true, true, false}},
        {"a resize while maximised is not recorded",
         then(set([](auto& w) { w.state.maximized = true; }), resized(1920, 1050)), kCreatedMain},
        {"maximised but not resizable does not count as maximised",
         then(set([](auto& w) {
                  // Maximised counts only together with resizable, so this resize is recorded as a
                  // normal size.
                  w.state.maximized = true;
                  w.state.resizable = false;
              }),
              resized(1920, 1050)),
         {1920, 1050, 560, 240, 0, 0, false, true, true, false}},
        {"a resize while minimised is not recorded",
         then(set([](auto& w) { w.state.minimized = true; }), resized(10, 10)), kCreatedMain},
        {"a move in full screen is not recorded",
         then(set([](auto& w) { w.state.fullscreen = true; }), moved(0, 0)), kCreatedMain},
        {"a resize in full screen is not recorded",
         then(set([](auto& w) { w.state.fullscreen = true; }), resized(1920, 1080)), kCreatedMain},
        {"a refresh in full screen keeps the normal geometry",
         then(set([](auto& w) {
                  w.state.fullscreen = true;
                  w.state.inner_size = {1920, 1080};
                  w.state.outer_position = {0, 0};
              }),
              [](Launch& l) { l.h.backend->request_close("main"); }),
         {800, 600, 560, 240, 0, 0, false, false, true, true}},
        {"a close request refreshes the entry from the window",
         then(set([](auto& w) { w.state.fullscreen = true; }),
              [](Launch& l) { l.h.backend->request_close("main"); }),
         {800, 600, 560, 240, 0, 0, false, false, true, true}},
        {"a refresh keeps the old size when a side reads zero",
         then(set([](auto& w) {
                  // A zero width makes the refresh keep the whole old size, 800 by 600, not just
                  // the zero side.
                  w.state.inner_size = {0, 500};
              }),
              [](Launch& l) { l.h.backend->request_close("main"); }),
         {800, 600, 560, 240, 0, 0, false, false, true, false}},
        {"a refresh while maximised keeps the normal geometry",
         then(set([](auto& w) {
                  w.state.maximized = true;
                  w.state.inner_size = {1920, 1050};
                  w.state.outer_position = {0, 0};
              }),
              [](Launch& l) { l.h.backend->request_close("main"); }),
         {800, 600, 560, 240, 0, 0, true, false, true, false}},
        {"a failing query ends the refresh and keeps what was set",
         then(set([](auto& w) {
                  // The full-screen flag is read before the failing decoration query, so the entry
                  // keeps fullscreen true while decorated and visible stay as they were.
                  w.state.fullscreen = true;
                  w.state.decorated = false;
                  w.failing = {"is_decorated"};
              }),
              [](Launch& l) { l.h.backend->request_close("main"); }),
         {800, 600, 560, 240, 0, 0, false, true, true, true}},
    };
    // The folder is cleared and a new launch started for each case, so every expectation is
    // measured from the created entry.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(folder());
        Launch launch(folder());
        c.step(launch);
        EXPECT_EQ(launch.cache().at("main"), c.expected);
    }
}

TEST_F(WindowStateFile, MovesAndResizesWhileARestoreRunsAreNotRecorded) {
    Launch launch(folder());
    // RestoringWindowState is the guard that the service holds while a restore runs; while it is
    // locked, move and resize events leave the entry unchanged.
    auto restoring = launch.h.app->state<RestoringWindowState>();
    // Held on the very thread that delivers the events, as when a backend reports a restore's
    // own moves from inside it.
    restoring->lock();
    launch.h.backend->move("main", {300, 200});
    launch.h.backend->resize("main", {1000, 700});
    EXPECT_EQ(launch.cache().at("main"), kCreatedMain);
    // A close request is not a restore's doing: it refreshes regardless.
    launch.h.backend->request_close("main");
    // The close-request refresh reads the window as it now is: 1000 by 700 at 300,200, hidden. The
    // previous position stays 0,0 because the moves were not recorded.
    EXPECT_EQ(launch.cache().at("main"),
              (WindowState{1000, 700, 300, 200, 0, 0, false, false, true, false}));
    restoring->unlock();
    launch.h.backend->move("main", {1, 2});
    // Once the guard is released, moves are recorded again; the place left is the 300,200 that the
    // refresh stored.
    EXPECT_EQ(launch.cache().at("main").prev_x, 300);
}

TEST_F(WindowStateFile, AFailedSaveLeavesTheOldFileWhole) {
    struct Case {
        const char* name;
        std::function<void(Launch&)> break_it;
    };
    // The first case makes the folder unusable; the second makes a window query fail during the
    // save's refresh.
    const Case cases[] = {
        // The folder holds a file of that name, so the file cannot be created in it.
        {"the folder cannot be made",
         [this](Launch&) {
             fs::remove_all(folder());
             testing::write_file(folder(), "not a folder");
         }},
        {"a window query fails", [](Launch& l) { l.main().failing = {"is_maximized"}; }},
    };
    const std::string old_file = R"({"main": )" + kEntry + "}";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(folder());
        testing::write_file(file(), old_file);
        Launch launch(folder());
        launch.h.backend->move("main", {7, 7});
        c.break_it(launch);
        // Save is called directly with empty flags; its result is falsy on failure.
        EXPECT_FALSE(launch.service->save(*launch.h.app, StateFlags{}));
        // The folder is checked only while it is still a directory: the old file must be intact,
        // with no temporary copy beside it.
        if (fs::is_directory(folder())) {
            EXPECT_EQ(testing::read_file(file()), old_file);
            EXPECT_EQ(std::distance(fs::directory_iterator(folder()), fs::directory_iterator()), 1);
        }
    }
}

TEST_F(WindowStateFile, TheSaveKeepsTheFilesModeAndLinkAndStartingClearsAKilledSavesCopy) {
    fs::create_directories(folder() / "real");
    testing::write_file(folder() / "real" / "state.json", R"({"main": )" + kEntry + "}");
    ASSERT_EQ(::chmod((folder() / "real" / "state.json").c_str(), 0600), 0);
    // The state file is a relative symbolic link to real/state.json, so the save must write
    // through the link to its target.
    fs::create_symlink("real/state.json", file());
    // A copy a killed save left behind, finished but never renamed, and one of the same look
    // in the target's folder, which is not the program's to remove.
    testing::write_file(folder() / ".window-state.json.tmp-Ab3dE", "{}");
    testing::write_file(folder() / "real" / "state.json.tmp-Ab3dE", "{}");

    Launch launch(folder());
    // The leftover copy beside the link is removed when the application starts, but the one beside
    // the target is left in place.
    EXPECT_FALSE(fs::exists(folder() / ".window-state.json.tmp-Ab3dE"));
    EXPECT_TRUE(fs::exists(folder() / "real" / "state.json.tmp-Ab3dE"));
    launch.h.backend->move("main", {7, 8});
    launch.quit();
    EXPECT_TRUE(fs::is_symlink(file()));
    EXPECT_EQ(launch.cache().at("main").x, 7);
    EXPECT_EQ(testing::read_file(folder() / "real" / "state.json"),
              file_with({{"main", {1000, 700, 7, 8, 100, 50, false, true, true, false}}}));
    struct stat info {};
    ASSERT_EQ(::stat((folder() / "real" / "state.json").c_str(), &info), 0);
    // The mask keeps the permission bits and the special bits, so this confirms that the rewritten
    // target is still 0600 and nothing more.
    EXPECT_EQ(info.st_mode & 07777, 0600u);
}

TEST_F(WindowStateFile, AStateFileThatIsNotARegularFileIsIgnoredAtStartAndLeftAloneAtQuit) {
    for (const auto& c : kSpecialCases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(dir.path() / "dev");
        fs::remove_all(folder());
        fs::create_directories(folder());
        // place_special puts the case's kind of file at the state file's path, with anything it
        // needs under "dev"; the identities are captured so that both can be compared after quit.
        const fs::path thing = place_special(c, file(), dir.path() / "dev");
        const auto before = identity_of(thing);
        const auto link = identity_of(file());
        Deadline deadline(20);
        Launch launch(folder());
        EXPECT_EQ(launch.main().operations, (Operations{"show", "focus"}));
        EXPECT_EQ(launch.cache(), (WindowStates{{"main", kCreatedMain}}));
        // Save refuses a path that is not a regular file and names it in the error, while the
        // launch itself still starts as if no file existed.
        auto saved = launch.service->save(*launch.h.app, StateFlags{});
        ASSERT_FALSE(saved);
        EXPECT_EQ(saved.error().message, thing.string() + " is not a regular file");
        launch.quit();
        EXPECT_EQ(identity_of(thing), before);
        EXPECT_EQ(identity_of(file()), link);
        // After quit, the folder still holds only the special file, with no copy written beside
        // it.
        EXPECT_EQ(std::distance(fs::directory_iterator(folder()), fs::directory_iterator()), 1);
    }
}

TEST_F(WindowStateFile, NoFolderMeansNoFileAndAFailedSave) {
    testing::HeadlessApp h;
    // This service is built from an Error instead of a folder. Setup still succeeds, with no file
    // to read, and every save returns that error.
    auto service = std::make_shared<WindowStateService>(Error{"no home"});
    h.app->add_service(service);
    EXPECT_TRUE(service->setup(*h.app, ""));
    auto saved = service->save(*h.app, StateFlags{});
    ASSERT_FALSE(saved);
    EXPECT_EQ(saved.error().message, "no home");
}

}  // namespace
}  // namespace orvane::shell::window_state
