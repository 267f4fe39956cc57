// The spool file read while it is written: the reader gets what the writer
// published and never more, waits on the platform for the next page, ends
// with the writer's end, and stops when the job stops. Each reader runs on a
// thread of the platform, on the virtual clock, so that the test sees it
// waiting (Clock::WaitUntilOthersIdle) without a time-out of its own.
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "error/error.h"
#include "host/core/spool_file.h"
#include "host/core/spool_reader.h"
#include "platform/handle.h"
#include "platform/services/clock_service.h"
#include "platform/sync.h"
#include "platform/thread.h"
#include "tests/support/test_folder.h"

namespace luma::host {
namespace {

// Bytes that tell where they are.
std::vector<std::uint8_t> Counted(std::size_t from, std::size_t size) {
    std::vector<std::uint8_t> bytes(size);
    for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<std::uint8_t>((from + i) * 7);
    return bytes;
}

// One Piece() call on a thread of its own.
class PieceOnAThread {
  public:
    PieceOnAThread(SpoolReader& reader, std::uint64_t offset, std::size_t most)
        : reader_(reader), offset_(offset), most_(most) {
        thread_ = CreateThread(nullptr, 0, &PieceOnAThread::Run, this, 0, nullptr);
    }
    ~PieceOnAThread() { Join(); }
    bool Done() const { return done_.load(); }
    void Join() {
        if (!thread_) return;
        WaitForSingleObject(thread_, INFINITE);
        CloseHandle(thread_);
        thread_ = nullptr;
    }
    std::vector<std::uint8_t> bytes;
    std::optional<luma::Error> failure;

  private:
    static DWORD Run(LPVOID self) {
        auto* call = static_cast<PieceOnAThread*>(self);
        try {
            const auto piece = call->reader_.Piece(call->offset_, call->most_);
            call->bytes.assign(piece.begin(), piece.end());
        } catch (const luma::Error& e) {
            call->failure = e;
        }
        call->done_.store(true);
        return 0;
    }

    SpoolReader& reader_;
    std::uint64_t offset_;
    std::size_t most_;
    std::atomic<bool> done_{false};
    HANDLE thread_ = nullptr;
};

class FollowedSpoolTest : public ::testing::Test {
  protected:
    void SetUp() override {
        luma::clock::Clock::Instance().UseVirtualClock();
        participant_.emplace();
        spool_ = std::make_unique<SpoolFile>(luma::testing::FreshTestFolder());
        reader_ = spool_->Follow();
    }
    void TearDown() override {
        reader_.reset();
        spool_.reset();
        participant_.reset();
        luma::clock::Clock::Instance().UseRealClock();
    }
    void Write(std::size_t from, std::size_t size) {
        const auto bytes = Counted(from, size);
        ASSERT_TRUE(spool_->Write(bytes.data(), bytes.size()));
    }

    std::optional<luma::clock::ParticipantScope> participant_;
    std::unique_ptr<SpoolFile> spool_;
    std::unique_ptr<SpoolReader> reader_;
};

TEST_F(FollowedSpoolTest, TheReaderGetsWhatWasPublishedAndWaitsForTheNextPage) {
    Write(0, 1000);
    spool_->Publish();
    // More than the writer's buffer: the first part of it is in the file
    // already, but not published.
    Write(1000, (1u << 20) + 500);
    const auto first = reader_->Piece(0, 16384);
    EXPECT_EQ(std::vector<std::uint8_t>(first.begin(), first.end()), Counted(0, 1000));
    EXPECT_EQ(reader_->Size(), 1000u);

    PieceOnAThread next(*reader_, 1000, 16384);
    luma::clock::Clock::Instance().WaitUntilOthersIdle();
    EXPECT_FALSE(next.Done()) << "the reader read past the published bytes";
    spool_->Publish();
    next.Join();
    ASSERT_FALSE(next.failure) << next.failure->Text();
    EXPECT_EQ(next.bytes, Counted(1000, 16384));
}

TEST_F(FollowedSpoolTest, TheEndOfTheSpoolDataEndsAWaitingReader) {
    Write(0, 300);
    spool_->Publish();
    PieceOnAThread last(*reader_, 300, 16384);
    luma::clock::Clock::Instance().WaitUntilOthersIdle();
    EXPECT_FALSE(last.Done());
    spool_->End();
    last.Join();
    ASSERT_FALSE(last.failure);
    EXPECT_TRUE(last.bytes.empty()) << "the data ends there";
    EXPECT_EQ(reader_->Size(), 300u);
}

TEST_F(FollowedSpoolTest, AStoppedJobEndsTheReadersWaitAsCancelled) {
    PieceOnAThread waiting(*reader_, 0, 16384);
    luma::clock::Clock::Instance().WaitUntilOthersIdle();
    EXPECT_FALSE(waiting.Done());
    spool_->Mark()->Stop();
    waiting.Join();
    ASSERT_TRUE(waiting.failure);
    EXPECT_EQ(waiting.failure->Kind(), luma::ErrorKind::Cancelled);
    // Also a piece that is there is no longer read.
    Write(0, 100);
    spool_->Publish();
    EXPECT_THROW(reader_->Piece(0, 100), luma::Error);
}

TEST_F(FollowedSpoolTest, PublishedBytesTheFileLostAreAFailureNotTheEnd) {
    Write(0, 4096);
    spool_->Publish();
    ASSERT_EQ(::truncate(spool_->Path().c_str(), 1000), 0);
    try {
        reader_->Piece(0, 4096);
        ADD_FAILURE() << "a short file was taken for the end of the job";
    } catch (const luma::Error& e) {
        EXPECT_EQ(e.Kind(), luma::ErrorKind::System);
        EXPECT_EQ(e.Text(),
                  spool_->Path().string() + ": cannot read the spool file: it ends early");
    }
}

}  // namespace
}  // namespace luma::host
