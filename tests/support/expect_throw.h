// Checks that fn() throws Error (or a subclass) with the expected message;
// otherwise reports what happened (at the caller's line through `where`).
// Another exception type goes on to the test, which reports it.
#pragma once

#include <gtest/gtest.h>

#include <optional>
#include <source_location>
#include <string>
#include <string_view>

namespace expect_throw_detail {

// The message of the Error thrown by fn(); nullopt (a failure added) when nothing was thrown.
template <typename Error, typename Fn> std::optional<std::string> thrownMessage(Fn&& fn) {
    try {
        fn();
    } catch (const Error& e) {
        return std::string(e.what());
    }
    ADD_FAILURE() << "nothing was thrown";
    return std::nullopt;
}

} // namespace expect_throw_detail

// The message contains `part`.
template <typename Error, typename Fn>
void expectThrowMessage(Fn&& fn, std::string_view part,
                        const std::source_location where = std::source_location::current()) {
    SCOPED_TRACE(testing::Message() << where.file_name() << ":" << where.line());
    if (const auto message = expect_throw_detail::thrownMessage<Error>(fn)) {
        EXPECT_TRUE(message->find(part) != std::string::npos)
            << "the message \"" << *message << "\" lacks \"" << part << "\"";
    }
}

// The message is exactly `text`.
template <typename Error, typename Fn>
void expectThrowExactMessage(Fn&& fn, std::string_view text,
                             const std::source_location where = std::source_location::current()) {
    SCOPED_TRACE(testing::Message() << where.file_name() << ":" << where.line());
    if (const auto message = expect_throw_detail::thrownMessage<Error>(fn)) {
        EXPECT_EQ(*message, text);
    }
}
