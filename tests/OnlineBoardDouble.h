#pragma once

#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/services/OnlineBoard.h"

// An online board that records what the game asks of it and answers when the test says so,
// as the service's answers would come: later, on the main thread.
class RecordingOnlineBoard : public OnlineBoard {
public:
    OnlineState state = [] {
        OnlineState s;
        s.address = "http://127.0.0.1:8420";
        return s;
    }();
    std::string suggested = "Quiet Otter 42";

    std::vector<std::string> joins;
    std::vector<BoardSpan> reads;

    OnlineState State() const override { return state; }
    std::string SuggestedName() const override { return suggested; }
    void Join(const std::string& name, std::function<void(const std::string&)> done) override {
        joins.push_back(name);
        joinDone_ = std::move(done);
    }
    std::optional<OnlineGame> TakeGame() override { return std::nullopt; }
    void Submit(const OnlineGame&, std::vector<Move>, long long, std::function<void(Outcome)>) override { ++submits; }
    void Read(BoardSpan span, std::function<void(std::optional<BoardPage>)> done) override {
        reads.push_back(span);
        readDone_.push_back(std::move(done));
    }

    // The answer to the last Join: empty is success.
    bool AnswerJoin(const std::string& error) {
        if (!joinDone_) return false;
        auto done = std::move(joinDone_);
        joinDone_ = nullptr;
        if (error.empty()) {
            state.joined = true;
            state.name = joins.back();
        }
        done(error);
        return true;
    }
    // The answer to the oldest read not yet answered.
    bool AnswerRead(std::optional<BoardPage> page) {
        if (readDone_.empty()) return false;
        auto done = std::move(readDone_.front());
        readDone_.pop_front();
        done(std::move(page));
        return true;
    }
    size_t ReadsWaiting() const { return readDone_.size(); }
    int submits = 0;

private:
    std::function<void(const std::string&)> joinDone_;
    std::deque<std::function<void(std::optional<BoardPage>)>> readDone_;
};
