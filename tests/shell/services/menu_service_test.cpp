/*
 * Drives the menu service through its commands as a web page would, checking both the replies and
 * what the headless backend ends up showing. Every test starts from MenuFixture: an application
 * with windows main and other at scale 2, the menu service added before run and set up after it,
 * and an image service sharing its resource tables. On success a reply's text starts with "ok ",
 * and new answers a pair of resource id and entry id. The tests cover option parsing, kind checks
 * on each command, tree editing, depth and size bounds, installing and popping up menus, and
 * activations sent back through channels as scripts in the main web view.
 */
#include "shell/services/menu_service.hpp"

#include <gtest/gtest.h>

#include <functional>

#include "shell/services/image_service.hpp"
#include "shell/services/menu_entry.hpp"
#include "support/headless_app.hpp"
#include "support/service_call.hpp"

namespace orvane::shell {
namespace {

using host::MenuAction;
using host::MenuNode;
using nlohmann::json;
using namespace orvane::testing;

// Source for the default menu bar; the first submenu that create_default builds is titled Orvane,
// from this first field.
const DefaultMenuSource kSource{"Orvane", "2.6.0", std::nullopt, std::nullopt};

// Scale 2 lets the popup test see a Physical point halved into a logical one.
host::headless::HeadlessOptions scale_two() {
    host::headless::HeadlessOptions options;
    options.scale_factor = 2;
    return options;
}

// The menu service, with the image service over the same resource tables, in an application
// with the windows "main" and "other" at scale 2.
struct MenuFixture : ::testing::Test {
    // Windows are configured and the service is added before run, and setup runs only after it.
    // Its result is checked with EXPECT, so a failed setup is reported but the test body still
    // runs.
    MenuFixture() : h(scale_two()) {
        std::vector<host::WindowAttributes> windows(2);
        windows[0].label = "main";
        windows[1].label = "other";
        h.app->set_configured_windows(windows);
        h.app->add_service(menus);
        h.app->run(nullptr);
        EXPECT_TRUE(menus->setup(*h.app, ""));
    }

    // Gives the outcome as text, which starts with "ok " and the reply on success. The body goes
    // through json::parse, so it must be valid JSON.
    std::string call(const std::string& command, const std::string& body = "{}") {
        return outcome_text(call_service(*h.app, *menus, {command, json::parse(body)}));
    }
    // The value of a call that must succeed.
    json value(const std::string& command, const std::string& body = "{}") {
        // Any count of replies other than one, or a reply that is not JSON, is reported as a
        // failure and gives null instead of a value.
        auto outcome = call_service(*h.app, *menus, {command, json::parse(body)});
        EXPECT_EQ(outcome.replies.size(), 1u) << command;
        if (outcome.replies.size() != 1) return nullptr;
        const auto& reply = outcome.replies.front();
        EXPECT_EQ(reply.kind, host::Reply::Kind::Json)
            << command << " " << body << ": " << reply.data;
        return reply.kind == host::Reply::Kind::Json ? json::parse(reply.data) : json(nullptr);
    }
    // The resource id of a new entry of that kind.
    uint32_t make(const std::string& kind, const std::string& options = "null",
                  uint32_t channel = 1) {
        // options is pasted into the body as raw JSON text, and the handler is __CHANNEL__:
        // followed by the channel number. The reply is the pair [rid, id], so element 0 is the
        // resource id, and a failed call gives 0.
        auto pair =
            value("new", R"({"kind":")" + kind + R"(","options":)" + options +
                             R"(,"handler":"__CHANNEL__:)" + std::to_string(channel) + R"("})");
        return pair.is_array() ? pair[0].get<uint32_t>() : 0;
    }
    // items answers triples of [rid, id, kind]; the ids are joined with commas in menu order, for
    // example z,a,b,c.
    std::string ids_of(uint32_t rid, const std::string& kind) {
        std::string out;
        for (const auto& triple : value("items", rid_kind(rid, kind)))
            out += (out.empty() ? "" : ",") + triple[1].get<std::string>();
        return out;
    }
    // An item reference, [rid, kind].
    static std::string ref(uint32_t rid, const std::string& kind) {
        return "[" + std::to_string(rid) + ",\"" + kind + "\"]";
    }
    // The kind is placed between quotes without escaping, so it must be a plain kind name.
    static std::string rid_kind(uint32_t rid, const std::string& kind) {
        return R"({"rid":)" + std::to_string(rid) + R"(,"kind":")" + kind + R"("})";
    }
    // `rid` and `kind` joined with further arguments.
    static std::string with(uint32_t rid, const std::string& kind, const std::string& more) {
        // more is raw JSON text of one or more key:value members placed after kind, such as
        // "position":1.
        return R"({"rid":)" + std::to_string(rid) + R"(,"kind":")" + kind + R"(",)" + more + "}";
    }
    // Pumping first lets queued work reach the main web view. Exchanging with an empty list means
    // the next call returns only scripts evaluated after this one.
    std::vector<std::string> take_scripts() {
        h.backend->pump();
        return std::exchange(h.backend->webview("main")->evaluated, {});
    }

    HeadlessApp h;
    std::shared_ptr<ResourceTables> tables = std::make_shared<ResourceTables>();
    std::shared_ptr<ChannelDataQueues> queues = std::make_shared<ChannelDataQueues>();
    // tables and queues are declared before menus, so they exist when menus is built from them.
    // images shares the same tables, so an image it makes can be named as a menu icon.
    std::shared_ptr<MenuService> menus = std::make_shared<MenuService>(tables, queues, kSource);
    ImageService images{tables};
};

TEST_F(MenuFixture, NewReadsTheOptionsOfItsKind) {
    // An icon given as a file path or as encoded bytes fails with this one message; elsewhere raw
    // RGBA with its size, or an image's resource id, is read instead.
    const std::string no_decoding = kNoImageDecoding;
    struct Case {
        std::string body, expected;  // expected: "ok" for a pair, or the reply
    };
    // A malformed argument is reported as invalid args naming the field and the command. Checks
    // made after parsing give their own messages: the required Predefined item, accelerator
    // syntax, RGBA length and unknown resource ids. A Predefined entry given only text still lacks
    // item.
    const Case cases[] = {
        {R"({"kind":"MenuItem","options":{"id":"save","text":"&Save"},"handler":"__CHANNEL__:1"})",
         "ok"},
        {R"({"kind":"Check","handler":"__CHANNEL__:1"})", "ok"},
        {R"({"kind":"Predefined","options":{"item":{"About":null}},"handler":"__CHANNEL__:1"})",
         "ok"},
        {R"({"kind":"Predefined","options":{"text":"Copy"},"handler":"__CHANNEL__:1"})",
         error("the `item` option is required for a `Predefined` menu item")},
        {R"({"kind":"Predefined","handler":"__CHANNEL__:1"})",
         error("the `item` option is required for a `Predefined` menu item")},
        {R"({"kind":"Predefined","options":{"item":"Paste2"},"handler":"__CHANNEL__:1"})",
         error("invalid args `options` for command `new`: unknown variant `Paste2`, expected one "
               "of `Separator`, `Copy`, `Cut`, `Paste`, `SelectAll`, `Undo`, `Redo`, `Minimize`, "
               "`Maximize`, `Fullscreen`, `Hide`, `HideOthers`, `ShowAll`, `CloseWindow`, "
               "`Quit`, `Services`, `BringAllToFront`")},
        {R"({"kind":"Tray","handler":"__CHANNEL__:1"})",
         error("invalid args `kind` for command `new`: unknown variant `Tray`, expected one of "
               "`Menu`, `MenuItem`, `Predefined`, `Submenu`, `Check`, `Icon`")},
        {R"({"kind":"MenuItem","options":{"enabled":"yes"},"handler":"__CHANNEL__:1"})",
         error("invalid args `options` for command `new`: invalid type: string \"yes\", expected "
               "a boolean")},
        {R"({"kind":"MenuItem","options":{"accelerator":"Shift+Alt"},"handler":"__CHANNEL__:1"})",
         error("couldn't parse `Shift+Alt` as an accelerator: it has no main key")},
        {R"({"kind":"Icon","options":{"icon":{"rgba":[1,2,3],"width":1,"height":1}},"handler":"__CHANNEL__:1"})",
         error("an image of 1x1 pixels needs 4 bytes of RGBA data, not 3")},
        {R"({"kind":"Icon","options":{"icon":"/usr/share/icons/a.png"},"handler":"__CHANNEL__:1"})",
         error(no_decoding)},
        {R"({"kind":"Icon","options":{"icon":[137,80,78,71]},"handler":"__CHANNEL__:1"})",
         error(no_decoding)},
        {R"({"kind":"Icon","options":{"icon":77},"handler":"__CHANNEL__:1"})",
         error("The resource id 77 is invalid.")},
        {R"({"kind":"MenuItem"})", error("command new missing required key handler")},
        {R"({"kind":"MenuItem","handler":"7"})",
         error("invalid args `handler` for command `new`: invalid channel value `7`, expected a "
               "string in the `__CHANNEL__:ID` format")},
        {R"({"kind":"Menu","options":{"items":[[99,"MenuItem"]]},"handler":"__CHANNEL__:1"})",
         error("The resource id 99 is invalid.")},
        {R"({"kind":"Menu","options":{"items":[7]},"handler":"__CHANNEL__:1"})",
         error("invalid args `options` for command `new`: invalid type: integer `7`, expected an "
               "item reference [rid, kind] or item options")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.body);
        auto outcome = call("new", c.body);
        if (c.expected == "ok") {
            // The text after "ok " is the pair; even a Check made without options gets a string
            // id.
            auto pair = json::parse(outcome.substr(3));
            ASSERT_TRUE(pair.is_array()) << outcome;
            EXPECT_EQ(pair.size(), 2u);
            EXPECT_TRUE(pair[0].is_number_unsigned() && pair[1].is_string()) << outcome;
        } else {
            EXPECT_EQ(outcome, c.expected);
        }
    }
    // An id given in the options comes back unchanged as the pair's second element.
    EXPECT_EQ(
        value("new", R"({"kind":"MenuItem","options":{"id":"save"},"handler":"__CHANNEL__:1"})")[1],
        "save");
}

TEST_F(MenuFixture, TheInstalledSnapshotCarriesEveryKindsOptions) {
    // The image service's reply is inserted below as the icon value, and the menu service resolves
    // it through the tables the two services share.
    auto image = json::parse(
        outcome_text(
            call_service(*h.app, images,
                         {"new", json{{"rgba", {9, 8, 7, 6}}, {"width", 1}, {"height", 1}}}))
            .substr(3));
    // One menu holding each option kind: a disabled item with an accelerator, a checked item, a
    // separator, an item with an icon, an About item with metadata, and a Maximize item with its
    // own text.
    auto menu = make("Menu", R"({"id":"bar","items":[
        {"id":"file","text":"&File","items":[
            {"id":"open","text":"&Open…","accelerator":"CmdOrCtrl + Shift + O","enabled":false},
            {"id":"wrap","text":"Wrap","checked":true},
            {"item":"Separator"},
            {"id":"pic","text":"Picture","icon":)" +
                                 image.dump() + R"(},
            {"item":{"About":{"name":"A&B","version":"1.0","authors":["Ann","Bo"]}}},
            {"item":"Maximize","text":"Zoom In"}
        ]}]})");
    ASSERT_NE(menu, 0u);
    // With no menu bar installed before, the reply is null.
    EXPECT_EQ(call("set_as_app_menu", R"({"rid":)" + std::to_string(menu) + "}"), ok("null"));
    const auto& bar = h.backend->menu_bar();
    ASSERT_TRUE(bar);
    EXPECT_EQ(bar->id, "bar");
    ASSERT_EQ(bar->submenus.size(), 1u);
    const MenuNode& file = bar->submenus[0];
    EXPECT_EQ(file.kind, MenuNode::Kind::Submenu);
    EXPECT_EQ(file.title, "&File");
    // The six entries of File appear in order, the separator included.
    ASSERT_EQ(file.children.size(), 6u);

    const MenuNode& open = file.children[0];
    EXPECT_EQ(open.kind, MenuNode::Kind::Item);
    EXPECT_EQ(open.title, "&Open…");
    EXPECT_EQ(open.action, MenuAction::Custom);
    EXPECT_FALSE(open.enabled);
    // Accelerator text with spaces around each + still parses, and its key is stored lower-case.
    EXPECT_EQ(open.accelerator, (host::Accelerator{"o", true, true, false, false}));

    EXPECT_EQ(file.children[1].kind, MenuNode::Kind::Check);
    EXPECT_TRUE(file.children[1].checked);
    EXPECT_EQ(file.children[2].kind, MenuNode::Kind::Separator);

    const MenuNode& pic = file.children[3];
    ASSERT_TRUE(pic.icon);
    // The icon carries the 1x1 image's RGBA bytes 9, 8, 7, 6 byte for byte.
    EXPECT_EQ(*pic.icon, (host::MenuIcon{"\x09\x08\x07\x06", 1, 1}));

    const MenuNode& about = file.children[4];
    EXPECT_EQ(about.action, MenuAction::About);
    // The About title is "About" plus the name with its & doubled, so A&B becomes A&&B. The
    // metadata keeps the version and joins the authors with a comma and a space, and since no icon
    // was given none is set.
    EXPECT_EQ(about.title, "About A&&B");
    ASSERT_TRUE(about.about);
    EXPECT_EQ(about.about->version, "1.0");
    EXPECT_EQ(about.about->authors, "Ann, Bo");
    EXPECT_FALSE(about.about->icon);

    // Maximize maps to the Zoom action, and the given text replaces its default title.
    EXPECT_EQ(file.children[5].action, MenuAction::Zoom);
    EXPECT_EQ(file.children[5].title, "Zoom In");
}

// Each predefined item is placed alone in a new menu, installed, and compared with the default
// title, action and accelerator it takes when no text is given; About with empty metadata is
// titled just About.
TEST_F(MenuFixture, PredefinedItemsTakeTheDefaultMenuBarsLook) {
    struct Case {
        std::string item;
        MenuAction action;
        std::string text;
        std::optional<host::Accelerator> accelerator;
    };
    const Case cases[] = {
        {R"("Copy")", MenuAction::Copy, "&Copy", host::Accelerator{"c", true, false, false, false}},
        {R"("Redo")", MenuAction::Redo, "Redo", host::Accelerator{"z", true, true, false, false}},
        {R"("Fullscreen")", MenuAction::ToggleFullScreen, "Toggle Full Screen",
         host::Accelerator{"f", true, false, false, true}},
        {R"("Services")", MenuAction::Services, "Services", std::nullopt},
        {R"("BringAllToFront")", MenuAction::BringAllToFront, "Bring All to Front", std::nullopt},
        {R"({"About":{}})", MenuAction::About, "About", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.item);
        auto menu = make("Menu", R"({"items":[{"item":)" + c.item + "}]}");
        // Only the ok prefix is checked, because after the first case each install answers the
        // menu it replaces rather than null.
        ASSERT_EQ(call("set_as_app_menu", R"({"rid":)" + std::to_string(menu) + "}").rfind("ok", 0),
                  0u);
        // The lone item sits directly in the bar's top level.
        const auto& node = h.backend->menu_bar()->submenus.at(0);
        EXPECT_EQ(node.action, c.action);
        EXPECT_EQ(node.title, c.text);
        EXPECT_EQ(node.accelerator, c.accelerator);
        // Services is the system's submenu, the others plain items.
        EXPECT_EQ(node.kind, c.action == MenuAction::Services ? MenuNode::Kind::Submenu
                                                              : MenuNode::Kind::Item);
    }
}

// Each command checks the kind named in the body against the entry's real kind, and some commands
// refuse certain kinds outright. text works on Predefined but is_enabled does not; is_checked
// answers only for the Check; set_accelerator refuses a Submenu; set_icon refuses a MenuItem.
// set_as_app_menu refuses a Submenu and set_as_windows_menu_for_nsapp refuses a Menu. A Menu
// cannot be appended into a Submenu, and a reference naming the wrong kind fails like a direct
// call does.
TEST_F(MenuFixture, CommandsRefuseAnEntryOfAnotherKind) {
    auto item = make("MenuItem", R"({"text":"Plain"})");
    auto check = make("Check");
    auto submenu = make("Submenu");
    auto menu = make("Menu");
    auto predefined = make("Predefined", R"({"item":"Quit"})");
    auto r = [](uint32_t rid) { return std::to_string(rid); };
    const std::string unexpected = error("Unexpected menu kind");
    struct Case {
        std::string command, body, expected;
    };
    const Case cases[] = {
        {"text", rid_kind(item, "Check"), unexpected},
        {"text", rid_kind(menu, "Menu"), unexpected},
        {"text", rid_kind(predefined, "Predefined"), ok(R"("Quit")")},
        {"is_enabled", rid_kind(predefined, "Predefined"), unexpected},
        {"is_checked", R"({"rid":)" + r(item) + "}", unexpected},
        {"is_checked", R"({"rid":)" + r(check) + "}", ok("false")},
        {"set_accelerator", with(submenu, "Submenu", R"("accelerator":"Ctrl+K")"), unexpected},
        {"set_icon", with(item, "MenuItem", R"("icon":null)"), unexpected},
        {"append", with(item, "MenuItem", R"("items":[])"), unexpected},
        {"items", rid_kind(submenu, "Menu"), unexpected},
        {"set_as_app_menu", R"({"rid":)" + r(submenu) + "}", unexpected},
        {"set_as_windows_menu_for_nsapp", R"({"rid":)" + r(menu) + "}", unexpected},
        {"append", with(submenu, "Submenu", R"("items":[[)" + r(menu) + R"(,"Menu"]])"),
         unexpected},
        {"append", with(submenu, "Submenu", R"("items":[[)" + r(item) + R"(,"Check"]])"),
         unexpected},
        {"text", rid_kind(999, "MenuItem"), error("The resource id 999 is invalid.")},
        {"text", R"({"rid":)" + r(item) + "}", error("command text missing required key kind")},
        {"set_text", rid_kind(item, "MenuItem"),
         error("command set_text missing required key text")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.command + " " + c.body);
        EXPECT_EQ(call(c.command, c.body), c.expected);
    }
    // Another web view's resources are not the caller's.
    EXPECT_EQ(
        outcome_text(call_service(
            *h.app, *menus, {"text", json::parse(rid_kind(item, "MenuItem")), "other", "other"})),
        error("The resource id " + r(item) + " is invalid."));
}

// Edits one submenu. append adds at the end, insert at position 1 puts b between a and c, and
// prepend builds z from inline options at the front, giving z,a,b,c.
TEST_F(MenuFixture, ItemsAreAddedFoundAndRemoved) {
    auto file = make("Submenu", R"({"text":"File"})");
    auto a = make("MenuItem", R"({"id":"a"})");
    auto b = make("MenuItem", R"({"id":"b"})");
    auto c = make("Check", R"({"id":"c"})");
    EXPECT_EQ(call("append", with(file, "Submenu", R"("items":[)" + ref(a, "MenuItem") + "]")),
              ok("null"));
    EXPECT_EQ(call("append", with(file, "Submenu", R"("items":[)" + ref(c, "Check") + "]")),
              ok("null"));
    EXPECT_EQ(call("insert", with(file, "Submenu",
                                  R"("items":[)" + ref(b, "MenuItem") + R"(],"position":1)")),
              ok("null"));
    EXPECT_EQ(call("prepend", with(file, "Submenu", R"("items":[{"id":"z","text":"Z"}])")),
              ok("null"));
    EXPECT_EQ(ids_of(file, "Submenu"), "z,a,b,c");

    // Entries keep their resource ids; a new one gets its id when the page first sees it.
    auto triples = value("items", rid_kind(file, "Submenu"));
    // Each triple is [rid, id, kind], and made entries keep the rid that make returned.
    EXPECT_EQ(triples[1], json::parse("[" + std::to_string(a) + R"(,"a","MenuItem"])"));
    EXPECT_EQ(triples[3], json::parse("[" + std::to_string(c) + R"(,"c","Check"])"));
    EXPECT_EQ(value("items", rid_kind(file, "Submenu"))[0], triples[0]);
    EXPECT_EQ(value("get", with(file, "Submenu", R"("id":"b")")), triples[2]);
    // get of an id that is not there answers null rather than an error.
    EXPECT_EQ(call("get", with(file, "Submenu", R"("id":"nope")")), ok("null"));

    auto menu = make("Menu", R"({"items":[)" + ref(file, "Submenu") + "]}");
    EXPECT_EQ(value("get", with(menu, "Menu", R"("id":"c")")), triples[3]);  // depth first

    // Removing b a second time fails, because it left the menu the first time.
    EXPECT_EQ(call("remove", with(file, "Submenu", R"("item":)" + ref(b, "MenuItem"))), ok("null"));
    EXPECT_EQ(call("remove", with(file, "Submenu", R"("item":)" + ref(b, "MenuItem"))),
              error("the item is not in this menu"));
    // remove_at answers the triple of the entry it removes, here z. A position past the end, 2
    // with only a and c left, answers null with no error.
    EXPECT_EQ(value("remove_at", with(file, "Submenu", R"("position":0)")), triples[0]);
    EXPECT_EQ(call("remove_at", with(file, "Submenu", R"("position":2)")), ok("null"));
    EXPECT_EQ(ids_of(file, "Submenu"), "a,c");
    // insert, unlike remove_at, refuses a position past the end: 3 in a menu of 2 items.
    EXPECT_EQ(call("insert", with(file, "Submenu",
                                  R"("items":[)" + ref(b, "MenuItem") + R"(],"position":3)")),
              error("position 3 is past the end of a menu of 2 items"));

    // A submenu inside itself, directly or through another, is refused and changes nothing.
    const std::string itself =
        error("a submenu cannot be put inside itself or inside one of its own items");
    // file directly inside itself.
    EXPECT_EQ(call("append", with(file, "Submenu", R"("items":[)" + ref(file, "Submenu") + "]")),
              itself);
    // file leaves the menu it is in, so that another may take it.
    EXPECT_EQ(call("remove", with(menu, "Menu", R"("item":)" + ref(file, "Submenu"))), ok("null"));
    // outer holds file, so appending outer into file, directly or inside an inline submenu, would
    // close a loop.
    auto outer = make("Submenu", R"({"items":[)" + ref(file, "Submenu") + "]}");
    EXPECT_EQ(call("append", with(file, "Submenu", R"("items":[)" + ref(outer, "Submenu") + "]")),
              itself);
    EXPECT_EQ(
        call("append", with(file, "Submenu",
                            R"("items":[{"text":"x","items":[)" + ref(outer, "Submenu") + "]}]")),
        itself);
    // The refused calls left file's items as they were.
    EXPECT_EQ(ids_of(file, "Submenu"), "a,c");
}

// Cases run in order and share entries: the cases using twice follow on from each other, and the
// second moved case needs the first to have put moved in first_home.
TEST_F(MenuFixture, MenusStayTreesWithinTheirBounds) {
    const std::string placed = error(kAlreadyInAMenu);
    const std::string deep = error(too_deep_message());
    const std::string large = error(too_large_message());
    // The outcome of `new` for a submenu of those items, and its resource id when it is made.
    auto new_submenu = [&](const std::string& items, uint32_t* made = nullptr) {
        auto outcome = call("new", R"({"kind":"Submenu","options":{"items":[)" + items +
                                       R"(]},"handler":"__CHANNEL__:1"})");
        if (made && outcome.rfind("ok ", 0) == 0) *made = json::parse(outcome.substr(3))[0];
        return outcome;
    };
    auto append = [&](uint32_t submenu, const std::string& items) {
        return call("append", with(submenu, "Submenu", R"("items":[)" + items + "]"));
    };
    // Wraps the last submenu made (at first `start`, or a new one) in a new one, `times` over
    // or until 50 attempts are refused (the later ones would be refused alike); gives how many
    // levels were made and the last outcome.
    auto chain = [&](int times, bool by_append, uint32_t* top = nullptr, uint32_t start = 0) {
        uint32_t last = start ? start : make("Submenu");
        int levels = 0;
        std::string outcome;
        // i - levels counts refusals, so the loop stops after 50 of them. With 20,000 asked and
        // 100 levels made, it ends at i = 150.
        for (int i = 0; i < times && i - levels < 50; ++i) {
            uint32_t made = 0;
            if (by_append) {
                made = make("Submenu");
                outcome = append(made, ref(last, "Submenu"));
                // A refused append still made a fresh empty submenu; it is not counted, and last
                // stays the same.
                if (outcome != ok("null")) made = 0;
            } else {
                outcome = new_submenu(ref(last, "Submenu"), &made);
            }
            // Comma operator: both steps run only when a level was made.
            if (made) last = made, ++levels;
        }
        if (top) *top = last;
        return std::to_string(levels) + " levels; " + outcome;
    };
    // count inline items, each with text x, comma-separated, for the size cases.
    auto plain_items = [](int count) {
        std::string items;
        for (int i = 0; i < count; ++i)
            items += std::string(i ? "," : "") + R"({"text":"x"})";
        return items;
    };

    uint32_t twice = make("MenuItem");
    uint32_t moved = make("MenuItem");
    uint32_t first_home = make("Submenu");
    uint32_t second_home = make("Submenu");
    struct Case {
        const char* attack;
        std::function<std::string()> run;
        std::string expected;
    };
    // The same item twice in one list is refused whether it comes through new, through one append,
    // or once inside an inline submenu and once beside it; afterwards the item is still free to be
    // placed.
    const Case cases[] = {
        {"one item twice in a new submenu",
         [&] { return new_submenu(ref(twice, "MenuItem") + "," + ref(twice, "MenuItem")); },
         placed},
        {"one item twice in one append",
         [&] {
             return append(make("Submenu"), ref(twice, "MenuItem") + "," + ref(twice, "MenuItem"));
         },
         placed},
        {"one item in a new submenu and beside it in one append",
         [&] {
             return append(make("Submenu"), R"({"text":"new","items":[)" + ref(twice, "MenuItem") +
                                                "]}," + ref(twice, "MenuItem"));
         },
         placed},
        {"the item of those refused calls is in no menu",
         [&] { return append(make("Submenu"), ref(twice, "MenuItem")); }, ok("null")},
        {"an item put in a second menu",
         [&] {
             (void)append(first_home, ref(moved, "MenuItem"));
             return append(second_home, ref(moved, "MenuItem"));
         },
         placed},
        {"an item removed from its menu and put in another",
         [&] {
             (void)call("remove",
                        with(first_home, "Submenu", R"("item":)" + ref(moved, "MenuItem")));
             // Removal frees moved for second_home, and first_home is left with no items, so
             // ids_of adds nothing after the space.
             return append(second_home, ref(moved, "MenuItem")) + " " +
                    ids_of(first_home, "Submenu");
         },
         ok("null") + " "},
        {"a submenu holding the one before twice, 24 times",
         [&] {
             // The first new_submenu already lists the item twice and is refused, so last never
             // changes and all 24 attempts fail: 0 levels.
             uint32_t last = make("MenuItem");
             std::string kind = "MenuItem", outcome;
             int levels = 0;
             for (int i = 0; i < 24; ++i) {
                 uint32_t made = 0;
                 outcome = new_submenu(ref(last, kind) + "," + ref(last, kind), &made);
                 if (made) last = made, kind = "Submenu", ++levels;
             }
             return std::to_string(levels) + " levels; " + outcome;
         },
         "0 levels; " + placed},
        {"a chain of 20,000 submenus, each new one made around the one before",
         [&] { return chain(20000, false); }, "100 levels; " + deep},
        {"a chain of 20,000 submenus, each appended into a new one",
         [&] { return chain(20000, true); }, "100 levels; " + deep},
        {"two chains of 60 levels joined",
         [&] {
             // bottom gets 60 submenus wrapped around it, and a separate chain of 60 levels ends
             // at top. Each chain was made, but putting top inside bottom stacks the two and is
             // too deep.
             uint32_t bottom = make("Submenu"), top = 0;
             (void)chain(60, false, nullptr, bottom);
             (void)chain(60, false, &top);
             return append(bottom, ref(top, "Submenu"));
         },
         deep},
        {"a menu of 10,000 items",
         [&] {
             // Only the first three characters, ok and a space, are compared, so the rid and id in
             // the reply do not matter; 10,000 plain items in one call are accepted.
             return call("new", R"({"kind":"Menu","options":{"items":[)" + plain_items(10000) +
                                    R"(]},"handler":"__CHANNEL__:1"})")
                 .substr(0, 3);
         },
         "ok "},
        {"a menu of 10,001 items in one call",
         [&] {
             return call("new", R"({"kind":"Menu","options":{"items":[)" + plain_items(10001) +
                                    R"(]},"handler":"__CHANNEL__:1"})");
         },
         large},
        {"two halves joined past the bound",
         [&] {
             // 5,000 + 5,000 items under two submenus: each half was made, but one menu holding
             // both goes past the bound, as 10,001 plain items in one call did.
             uint32_t a = 0, b = 0;
             (void)new_submenu(plain_items(5000), &a);
             (void)new_submenu(plain_items(5000), &b);
             return call("append",
                         with(make("Menu"), "Menu",
                              R"("items":[)" + ref(a, "Submenu") + "," + ref(b, "Submenu") + "]"));
         },
         large},
        {"one more item deep inside a full menu",
         [&] {
             // inner's 9,998 items plus inner and outer make 10,000 entries in the menu. One more
             // item appended to inner itself is refused, so the bound counts the whole tree the
             // item ends up in, not only inner.
             uint32_t inner = 0;
             (void)new_submenu(plain_items(9998), &inner);
             uint32_t outer = 0;
             (void)new_submenu(ref(inner, "Submenu"), &outer);
             (void)make("Menu", R"({"items":[)" + ref(outer, "Submenu") + "]}");
             return append(inner, R"({"text":"one more"})");
         },
         large},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.attack);
        EXPECT_EQ(c.run(), c.expected);
    }
}

// Builds a chain exactly kMenuDepthLimit submenus deep with bottom innermost, then checks that the
// installed bar shows every level and that one level more is refused.
TEST_F(MenuFixture, AMenuAsDeepAsTheBoundIsShownWhole) {
    const uint32_t bottom = make("Submenu");
    uint32_t top = bottom;
    for (size_t level = 1; level < host::kMenuDepthLimit; ++level)
        top = make("Submenu", R"({"items":[)" + ref(top, "Submenu") + "]}");
    auto menu = make("Menu", R"({"items":[)" + ref(top, "Submenu") + "]}");
    ASSERT_EQ(call("set_as_app_menu", R"({"rid":)" + std::to_string(menu) + "}"), ok("null"));
    size_t levels = 0;
    // Each step goes into the first child's children, and the walk ends at bottom, whose children
    // are empty, so levels counts the submenus.
    for (auto* at = &h.backend->menu_bar()->submenus; !at->empty(); at = &at->front().children)
        ++levels;
    EXPECT_EQ(levels, host::kMenuDepthLimit);
    // An item inside bottom would be one level past the bound, so even a plain item is refused
    // there.
    EXPECT_EQ(call("append", with(bottom, "Submenu", R"("items":[{"text":"one level more"}])")),
              error(too_deep_message()));
}

// Rows run in order and each getter reads what the row before set. null clears an Icon's
// accelerator and its icon, and RGBA must hold 4 bytes per pixel, so 2x1 needs 8.
TEST_F(MenuFixture, TextEnabledAndCheckedAreReadAndSet) {
    auto item = make("MenuItem", R"({"text":"Plain","enabled":false})");
    auto check = make("Check", R"({"checked":true})");
    auto icon = make("Icon");
    struct Case {
        std::string command, body, expected;
    };
    // Opens a body holding only rid, which the rows close; is_checked and set_checked take no
    // kind.
    auto rid = [](uint32_t r) { return R"({"rid":)" + std::to_string(r); };
    const Case cases[] = {
        {"text", rid_kind(item, "MenuItem"), ok(R"("Plain")")},
        {"set_text", with(item, "MenuItem", R"("text":"&Renamed")"), ok("null")},
        {"text", rid_kind(item, "MenuItem"), ok(R"("&Renamed")")},
        {"is_enabled", rid_kind(item, "MenuItem"), ok("false")},
        {"set_enabled", with(item, "MenuItem", R"("enabled":true)"), ok("null")},
        {"is_enabled", rid_kind(item, "MenuItem"), ok("true")},
        {"is_checked", rid(check) + "}", ok("true")},
        {"set_checked", rid(check) + R"(,"checked":false})", ok("null")},
        {"is_checked", rid(check) + "}", ok("false")},
        {"set_checked", rid(check) + R"(,"checked":1})",
         error("invalid args `checked` for command `set_checked`: invalid type: integer `1`, "
               "expected a boolean")},
        {"set_accelerator", with(icon, "Icon", R"("accelerator":"Ctrl+Space")"), ok("null")},
        {"set_accelerator", with(icon, "Icon", R"("accelerator":"Ctrl+Nope")"),
         error("couldn't parse `Ctrl+Nope` as an accelerator: `Nope` is not a key")},
        {"set_accelerator", with(icon, "Icon", R"("accelerator":null)"), ok("null")},
        {"set_icon", with(icon, "Icon", R"("icon":{"rgba":[1,2,3,4],"width":1,"height":1})"),
         ok("null")},
        {"set_icon", with(icon, "Icon", R"("icon":{"rgba":[1,2,3,4],"width":2,"height":1})"),
         error("an image of 2x1 pixels needs 8 bytes of RGBA data, not 4")},
        {"set_icon", with(icon, "Icon", R"("icon":null)"), ok("null")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.command + " " + c.body);
        EXPECT_EQ(call(c.command, c.body), c.expected);
    }
}

// Steps through swapping menus: the default bar, then first, then second as a window menu, then
// the default again, checking what is shown after each step.
TEST_F(MenuFixture, TheAppMenuIsSwappedAndShownAgainAfterEveryChange) {
    ASSERT_TRUE(menus->install_default_menu_bar(*h.app));
    ASSERT_TRUE(h.backend->menu_bar());
    // A copy, since later installs replace menu_bar and the default must be compared at the end.
    const host::MenuBar default_bar = *h.backend->menu_bar();
    EXPECT_EQ(default_bar.submenus.size(), 6u);

    auto item = make("MenuItem", R"({"id":"go","text":"Go"})");
    auto first =
        make("Menu", R"({"id":"first","items":[[)" + std::to_string(item) + R"(,"MenuItem"]]})");
    auto second = make("Menu", R"({"id":"second"})");

    // The first swap gives back the default menu bar, as a menu the page can install again.
    auto previous = value("set_as_app_menu", R"({"rid":)" + std::to_string(first) + "}");
    ASSERT_TRUE(previous.is_array());
    // previous is the default bar as a menu resource, [rid, id]; its rid is used below to install
    // it again.
    EXPECT_EQ(previous[1], default_bar.id);
    EXPECT_EQ(h.backend->menu_bar()->id, "first");
    EXPECT_EQ(h.backend->menu_bar()->submenus.at(0).title, "Go");

    // Changing an item of the shown menu rebuilds the bar, and the new title shows at once.
    EXPECT_EQ(call("set_text", with(item, "MenuItem", R"("text":"Went")")), ok("null"));
    EXPECT_EQ(h.backend->menu_bar()->submenus.at(0).title, "Went");

    // An unknown window fails. With no window given, second becomes the backend's bar, and the
    // reply is the menu it replaced, first.
    EXPECT_EQ(call("set_as_window_menu",
                   R"({"rid":)" + std::to_string(second) + R"(,"window":"nowhere"})"),
              error("window not found"));
    EXPECT_EQ(call("set_as_window_menu", R"({"rid":)" + std::to_string(second) + "}"),
              ok("[" + std::to_string(first) + R"(,"first"])"));
    EXPECT_EQ(h.backend->menu_bar()->id, "second");

    // A change to a menu that is not shown leaves the menu bar alone.
    EXPECT_EQ(call("set_text", with(item, "MenuItem", R"("text":"Gone")")), ok("null"));
    EXPECT_EQ(h.backend->menu_bar()->id, "second");

    // Installing the default again answers second as the replaced menu, and the bar equals the
    // saved copy.
    EXPECT_EQ(call("set_as_app_menu", R"({"rid":)" + previous[0].dump() + "}"),
              ok("[" + std::to_string(second) + R"(,"second"])"));
    EXPECT_EQ(*h.backend->menu_bar(), default_bar);

    auto submenu = make("Submenu");
    // Both of these accept a Submenu and answer null.
    EXPECT_EQ(call("set_as_windows_menu_for_nsapp", R"({"rid":)" + std::to_string(submenu) + "}"),
              ok("null"));
    EXPECT_EQ(call("set_as_help_menu_for_nsapp", R"({"rid":)" + std::to_string(submenu) + "}"),
              ok("null"));
}

// Each case pops up context and checks the backend's recorded call. No window, or null, means
// main. A Physical point is divided by the scale, so 200,-100 becomes 100,-50, while a Logical
// point passes through unchanged.
TEST_F(MenuFixture, PopupShowsTheMenuInAWindowAtALogicalPoint) {
    auto menu = make("Menu", R"({"id":"context","items":[{"id":"cut","text":"Cut"}]})");
    struct Case {
        std::string arguments;
        std::string window;
        std::optional<std::pair<double, double>> at;
    };
    const Case cases[] = {
        {"", "main", std::nullopt},
        {R"(,"window":"other","at":{"Physical":{"x":200,"y":-100}})", "other",
         std::pair{100.0, -50.0}},
        {R"(,"window":null,"at":{"Logical":{"x":3.5,"y":4}})", "main", std::pair{3.5, 4.0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments);
        // Counting before each call lets the check see exactly one new popup call per case.
        auto before = h.backend->popup_calls.size();
        EXPECT_EQ(call("popup", R"({"rid":)" + std::to_string(menu) + R"(,"kind":"Menu")" +
                                    c.arguments + "}"),
                  ok("null"));
        ASSERT_EQ(h.backend->popup_calls.size(), before + 1);
        const auto& popup = h.backend->popup_calls.back();
        EXPECT_EQ(popup.window_label, c.window);
        EXPECT_EQ(popup.at, c.at);
        // The popup carries a snapshot of the menu with its id and items.
        EXPECT_EQ(popup.menu.id, "context");
        ASSERT_EQ(popup.menu.children.size(), 1u);
        EXPECT_EQ(popup.menu.children[0].title, "Cut");
    }
    EXPECT_EQ(call("popup", with(menu, "Menu", R"("window":"nowhere")")),
              error("window not found"));
}

// create_default builds the default bar as a Menu resource the page can read and edit: six
// submenus, the first titled from kSource, with Window and Help bearing the ids kWindowMenuId and
// kHelpMenuId.
TEST_F(MenuFixture, CreateDefaultGivesTheDefaultMenuBarsContent) {
    auto pair = value("create_default");
    ASSERT_TRUE(pair.is_array());
    auto rid = pair[0].get<uint32_t>();
    std::vector<std::string> titles;
    json submenus = value("items", rid_kind(rid, "Menu"));
    for (const auto& triple : submenus) {
        EXPECT_EQ(triple[2], "Submenu");
        titles.push_back(value("text", rid_kind(triple[0], "Submenu")).get<std::string>());
    }
    EXPECT_EQ(titles,
              (std::vector<std::string>{"Orvane", "File", "Edit", "View", "Window", "Help"}));
    EXPECT_EQ(submenus[4][1], kWindowMenuId);
    EXPECT_EQ(submenus[5][1], kHelpMenuId);

    std::vector<std::string> edit;
    // Edit holds only Predefined items, and its separator has empty text.
    for (const auto& triple : value("items", rid_kind(submenus[2][0], "Submenu"))) {
        EXPECT_EQ(triple[2], "Predefined");
        edit.push_back(value("text", rid_kind(triple[0], "Predefined")).get<std::string>());
    }
    EXPECT_EQ(edit, (std::vector<std::string>{"Undo", "Redo", "", "Cu&t", "&Copy", "&Paste",
                                              "Select &All"}));

    // Each call makes a menu of its own, with fresh ids.
    auto again = value("create_default");
    // Both the rid and the id differ from the first call's.
    EXPECT_NE(again[0], pair[0]);
    EXPECT_NE(again[1], pair[1]);
}

// Activating an item's id sends a runCallback script for the main document to that item's channel.
// The message is the id, and the index counts messages on that channel from 0.
TEST_F(MenuFixture, AnActivatedItemReportsItsIdThroughItsChannel) {
    // save gets channel 77. The menu gets 79, while its inline open has its own channel 78 and
    // quiet has none.
    make("MenuItem", R"({"id":"save"})", 77);
    make("Menu", R"({"items":[{"id":"open","handler":"__CHANNEL__:78"},{"id":"quiet"}]})", 79);
    // A call that fails keeps none of the channels it was given.
    EXPECT_EQ(call("new", R"({"kind":"Menu","options":{"items":[
                  {"id":"lost","handler":"__CHANNEL__:80"},[999,"MenuItem"]]},
                  "handler":"__CHANNEL__:81"})"),
              error("The resource id 999 is invalid."));
    // Discards scripts from setup and the calls above, so only the activation scripts are
    // compared.
    take_scripts();

    h.backend->menu_event("save");
    h.backend->menu_event("open");
    h.backend->menu_event("quiet");
    // quiet and lost send nothing. quiet has no channel of its own, and the menu's channel 79 is
    // not sent its activation; lost belongs to the failed call.
    h.backend->menu_event("lost");
    // The second save goes out with index 1 on channel 77.
    h.backend->menu_event("save");
    auto in_document = [](const std::string& script) {
        return script_for_document(kTestDocumentToken, script);
    };
    EXPECT_EQ(
        take_scripts(),
        (std::vector<std::string>{
            in_document(
                R"(window.__BRELO_INTERNALS__.runCallback(77, { message: "save", index: 0 }))"),
            in_document(
                R"(window.__BRELO_INTERNALS__.runCallback(78, { message: "open", index: 0 }))"),
            in_document(
                R"(window.__BRELO_INTERNALS__.runCallback(77, { message: "save", index: 1 }))")}));

    // The channels end when their web view goes away.
    EXPECT_EQ(menus->handlers().size(), 3u);  // save, open and the menu's own
    // Closing main ends all three channels made from it.
    h.backend->request_close("main");
    EXPECT_EQ(menus->handlers().size(), 0u);
}

// A Check flips its checked state in the model only when activated while in a shown menu, and only
// once even when it is shown in two.
TEST_F(MenuFixture, AChosenCheckItemOfAShownMenuFlipsInTheModelToo) {
    auto shown = make("Check", R"({"id":"wrap","checked":true})");
    auto context = make("Check", R"({"id":"bold"})");
    auto hidden = make("Check", R"({"id":"hidden"})");
    auto format = make("Submenu", R"({"items":[[)" + std::to_string(shown) + R"(,"Check"]]})");
    auto bar = make("Menu", R"({"items":[[)" + std::to_string(format) + R"(,"Submenu"]]})");
    auto popup = make("Menu", R"({"items":[[)" + std::to_string(context) + R"(,"Check"]]})");
    ASSERT_EQ(call("set_as_app_menu", R"({"rid":)" + std::to_string(bar) + "}"), ok("null"));
    ASSERT_EQ(call("popup", rid_kind(popup, "Menu")), ok("null"));
    auto checked = [&](uint32_t rid) {
        return value("is_checked", R"({"rid":)" + std::to_string(rid) + "}");
    };
    // bold is in the popped-up menu and flips to true; hidden is in no shown menu and stays false.
    h.backend->menu_event("bold");
    h.backend->menu_event("hidden");

    // The bar's own submenu as a context menu: shown in both menus, the item flips once.
    ASSERT_EQ(call("popup", rid_kind(format, "Submenu")), ok("null"));
    // wrap is shown both in the bar and in the new popup, and goes from true to false once.
    h.backend->menu_event("wrap");
    EXPECT_EQ(checked(shown), false);
    EXPECT_EQ(checked(context), true);
    EXPECT_EQ(checked(hidden), false);
}

}  // namespace
}  // namespace orvane::shell
