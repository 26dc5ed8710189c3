/*
 * Tests the startup pieces on their own: invoke key generation, the Z85 encoder, request script
 * rendering, the builder's rules for registering services, and running work on a thread with a
 * large stack.
 */
#include <gtest/gtest.h>
#include <pthread.h>

#include "base/z85.hpp"
#include "shell/startup/app_builder.hpp"
#include "shell/startup/invoke_key.hpp"
#include "shell/startup/large_stack_thread.hpp"
#include "shell/startup/request_script.hpp"

namespace orvane::shell {
namespace {

// The key must be twenty Z85 digits, which is four five-digit groups. It must hold no quote or
// backslash, so it can sit inside a quoted script string, and it must differ between two calls.
TEST(InvokeKey, IsTwentyZ85DigitsAndNewEachTime) {
    auto first = make_invoke_key();
    auto second = make_invoke_key();
    ASSERT_TRUE(first.ok() && second.ok());
    EXPECT_EQ(first->size(), 20u);
    EXPECT_EQ(first->find_first_not_of(kZ85Alphabet), std::string::npos);
    EXPECT_EQ(first->find_first_of("'\"\\"), std::string::npos);
    EXPECT_NE(*first, *second);
}

// Eight bytes make two four-byte groups, each read big-endian and written as five digits. All-zero
// and all-one groups check both ends of the digit range.
TEST(Z85, EncodesBigEndianGroupsMostSignificantDigitFirst) {
    const uint8_t bytes[] = {0x86, 0x4F, 0xD2, 0x6F, 0xB5, 0x59, 0xF7, 0x5B};
    EXPECT_EQ(z85_encode(bytes), "HelloWorld");
    const uint8_t zeros[4] = {}, ones[4] = {0xFF, 0xFF, 0xFF, 0xFF};
    EXPECT_EQ(z85_encode(zeros), "00000");
    EXPECT_EQ(z85_encode(ones), "%nSc0");
}

TEST(RequestScript, ReplacesThePlaceholdersInOrderQuotingAllButTheFunction) {
    const std::string script_template =
        "A(__RAW_process_ipc_message_fn__) B(__TEMPLATE_os_name__) "
        "C(__TEMPLATE_fetch_channel_data_command__) "
        "D(__TEMPLATE_invoke_key__)";
    // A value that holds a later placeholder is inserted first, so that placeholder is filled
    // there.
    std::string rendered = render_request_script(
        script_template, {"function f(x) { return x; } /* __TEMPLATE_os_name__ */", "linux",
                          "plugin:__BRELO_CHANNEL__|fetch", "ab'c\\d"});
    // The first value goes in raw, and the others go through JSON and then a single-quoted script
    // string. In "ab'c\d" the backslash is doubled by JSON and doubled again for the script,
    // giving four, and the quote is escaped. B keeps its marker because only the first occurrence
    // of each marker is replaced.
    EXPECT_EQ(
        rendered,
        "A(function f(x) { return x; } /* JSON.parse('\"linux\"') */) B(__TEMPLATE_os_name__) "
        "C(JSON.parse('\"plugin:__BRELO_CHANNEL__|fetch\"')) D(JSON.parse('\"ab\\'c\\\\\\\\d\"'))");

    // With a real key, every marker is filled and the key appears in its quoted form.
    auto key = make_invoke_key();
    std::string real = render_request_script(
        script_template, {"f", "linux", "plugin:__BRELO_CHANNEL__|fetch", *key});
    EXPECT_NE(real.find("JSON.parse('\"" + *key + "\"')"), std::string::npos);
    EXPECT_EQ(real.find("__TEMPLATE_"), std::string::npos);
    EXPECT_EQ(real.find("__RAW_"), std::string::npos);
}

// A service that has nothing but a name, for testing registration.
class Named : public host::Service {
  public:
    explicit Named(std::string name) : name_(std::move(name)) {}
    std::string_view name() const override { return name_; }

  private:
    std::string name_;
};

// "core" and "brelo" are refused, and the first refusal's error text is checked. Adding a name
// already present drops the old service and appends the new one, so after "a", "b" and "a" again,
// the new "a" is second.
TEST(AppBuilder, RefusesReservedNamesAndReplacesByName) {
    AppBuilder builder;
    EXPECT_EQ(builder.add_service(std::make_shared<Named>("core")).error().message,
              "ReservedName(\"core\")");
    EXPECT_FALSE(builder.add_service(std::make_shared<Named>("brelo")).ok());
    ASSERT_TRUE(builder.add_service(std::make_shared<Named>("a")).ok());
    ASSERT_TRUE(builder.add_service(std::make_shared<Named>("b")).ok());
    auto again = std::make_shared<Named>("a");
    ASSERT_TRUE(builder.add_service(again).ok());
    ASSERT_EQ(builder.services.size(), 2u);
    EXPECT_EQ(builder.services[1], again);
}

// `register_service` turns a refusal into a process exit with 101 and a report naming the thread
// and the failed check.
TEST(AppBuilderDeathTest, AReservedNameStopsTheStartWith101) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    AppBuilder builder;
    EXPECT_EXIT(register_service(builder, std::make_shared<Named>("brelo")),
                ::testing::ExitedWithCode(101),
                "thread 'main' \\([0-9]+\\) failed at [^\n]+:\nvalid plugin: "
                "ReservedName\\(\"brelo\"\\)\n");
}

// The work reads its own thread's stack size and name from inside the thread. Linux thread names
// hold at most 15 characters plus the terminator, hence the 16-byte buffer. The stack size may be
// rounded up, so only a lower bound is checked.
TEST(LargeStackThread, RunsTheWorkOnANamedThreadWithTheStackAsked) {
    size_t stack = 0;
    char name[16] = {};
    auto result =
        run_on_large_stack<int>(kContextThreadName, kContextThreadStack, [&]() -> Result<int> {
            pthread_attr_t attributes;
            pthread_getattr_np(pthread_self(), &attributes);
            pthread_attr_getstacksize(&attributes, &stack);
            pthread_attr_destroy(&attributes);
            pthread_getname_np(pthread_self(), name, sizeof name);
            return 42;
        });
    ASSERT_TRUE(result.started.ok());
    ASSERT_TRUE(result.outcome && result.outcome->ok());
    EXPECT_EQ(**result.outcome, 42);
    EXPECT_GE(stack, kContextThreadStack);
    EXPECT_STREQ(name, "generated brelo");
}

}  // namespace
}  // namespace orvane::shell
