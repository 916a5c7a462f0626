// Checks that fn() throws Error (or a subclass) whose message contains part;
// otherwise reports what happened (at the caller's line through `where`).
#pragma once

#include <gtest/gtest.h>

#include <source_location>
#include <string>
#include <string_view>

template <typename Error, typename Fn>
void expectThrowMessage(Fn&& fn, std::string_view part,
                        const std::source_location where = std::source_location::current()) {
    SCOPED_TRACE(testing::Message() << where.file_name() << ":" << where.line());
    try {
        fn();
        ADD_FAILURE() << "nothing was thrown";
    } catch (const Error& e) {
        EXPECT_NE(std::string_view(e.what()).find(part), std::string_view::npos) << "message: " << e.what();
    }
}
