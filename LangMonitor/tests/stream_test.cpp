// The job stream through WritePort: what passes unparsed, what is replaced,
// what is dropped, and commands that arrive in pieces.
#include <gtest/gtest.h>

#include "block_job_stream.h"
#include "expected_stream.h"
#include "monitor_fixture.h"

namespace {

using namespace luma::langmon::testing;

class Stream : public MonitorFixture {
  protected:
    // A printer of another model: no status, no waiting.
    HANDLE StartWithoutStatus() {
        device_->SetDeviceId("MFG:VELDRAN;MDL:OTHER;");
        return StartJob();
    }
    HANDLE StartJob() {
        HANDLE port = Open();
        jobId_ = NewSpoolerJob();
        EXPECT_TRUE(StartDoc(port, jobId_));
        base_ = device_->Writes().size();
        return port;
    }
    // The sizes of the lower writes since the job started, status requests left out.
    std::vector<std::size_t> WriteSizes() const {
        std::vector<std::size_t> sizes;
        auto writes = device_->Writes();
        for (std::size_t i = base_; i < writes.size(); ++i)
            if (!IsStatusRequest(writes[i])) sizes.push_back(writes[i].size());
        return sizes;
    }
    DWORD jobId_ = 0;
    std::size_t base_ = 0;
};

TEST_F(Stream, ColorBandDataPassesUnparsedEvenWithEscapes) {
    HANDLE port = StartWithoutStatus();
    Bytes band = Block({0x1B, 0x5A, 0x54});
    band[7] = 0x07, band[8] = 0x08, band[9] = 0x09, band[10] = 0x60;  // 1800 x 2400
    Bytes stream = band;
    stream.insert(stream.end(), 12960000, 0x1B);
    Append(stream, Block({0x1B, 0x5A, 0x43}));
    ASSERT_TRUE(Spool(port, stream, 1 << 20));
    EXPECT_EQ(device_->JobBytes(), stream);
    auto sizes = WriteSizes();
    // The band block, the data in one block per WritePort call, the next command.
    ASSERT_EQ(sizes.size(), 2u + (12960000 + 64 + (1 << 20) - 1) / (1 << 20));
    EXPECT_EQ(sizes.front(), 64u);
    EXPECT_EQ(sizes.back(), 64u);
    EXPECT_TRUE(table_->Monitor.pfnEndDocPort(port));
}

TEST_F(Stream, GreyBandOfTenByTenCarries128DataBytes) {
    HANDLE port = StartWithoutStatus();
    Bytes stream = BandBlock(false, 0, 0, 10, 10);
    stream.insert(stream.end(), 128, 0x1B);
    Append(stream, Block({0x1B, 0x47}));
    ASSERT_TRUE(Spool(port, stream));
    EXPECT_EQ(WriteSizes(), (std::vector<std::size_t>{64, 128, 64}));
    EXPECT_EQ(device_->JobBytes(), stream);
}

TEST_F(Stream, SharpnessDataPassesUnparsedWithCoefficient27) {
    HANDLE port = StartWithoutStatus();
    Bytes stream = Block({0x1B, 0x63, 0x05, 0x00, 0x0E});
    Bytes data(64, 0);
    data[0] = 0x1B;
    data[12] = 27;
    Append(stream, data);
    Append(stream, Block({0x1B, 0x47}));
    ASSERT_TRUE(Spool(port, stream));
    EXPECT_EQ(WriteSizes(), (std::vector<std::size_t>{64, 64, 64}));
    EXPECT_EQ(device_->JobBytes(), stream);
}

TEST_F(Stream, PlainBytesBetweenCommandsGoDownInOneBlock) {
    HANDLE port = StartWithoutStatus();
    Bytes stream(64, 0);
    Append(stream, Block({0x1B, 0x5A, 0x43}));
    stream.insert(stream.end(), 100, 0x00);
    Append(stream, Block({0x1B, 0x57}));
    Append(stream, Block({0x20, 0x2E}));
    ASSERT_TRUE(Spool(port, stream));
    EXPECT_EQ(WriteSizes(), (std::vector<std::size_t>{64, 64, 100, 64, 64}));
}

TEST_F(Stream, CommandSplitAcrossCallsIsCompletedByTheNextCall) {
    HANDLE port = StartWithoutStatus();
    Bytes stream = Block({0x1B, 0x57});
    Append(stream, Block({0x21, 0x2E}));
    // The first call ends 30 bytes into the command: all its bytes count as
    // taken, nothing goes down yet.
    WriteResult first = Write(port, stream, 0, 30);
    EXPECT_TRUE(first.ok);
    EXPECT_EQ(first.written, 30u);
    EXPECT_TRUE(WriteSizes().empty());
    WriteResult second = Write(port, stream, 30);
    EXPECT_TRUE(second.ok);
    EXPECT_EQ(second.written, stream.size() - 30);
    EXPECT_EQ(WriteSizes(), (std::vector<std::size_t>{64, 64}));
    EXPECT_EQ(device_->JobBytes(), stream);
}

TEST_F(Stream, StreamInArbitraryChunksArrivesWhole) {
    Bytes stream = PageStream(21, 5, 3, 0x1B, true);
    for (std::size_t chunk : {1u, 7u, 63u, 64u, 65u, 1000u}) {
        device_ = std::make_shared<FakeLptDevice>();
        luma::devices::AttachParallelDevice(PortName(), device_);
        HANDLE port = StartWithoutStatus();
        ASSERT_TRUE(Spool(port, stream, chunk)) << chunk;
        EXPECT_EQ(device_->JobBytes(true), stream) << chunk;
        EXPECT_TRUE(table_->Monitor.pfnEndDocPort(port));
        Close(port);
    }
}

TEST_F(Stream, WithoutStatusThePrintBlockAndItsZeroBytesGoToThePrinter) {
    HANDLE port = StartWithoutStatus();
    Bytes stream = PageStream(16, 4, 2);
    ASSERT_TRUE(Spool(port, stream));
    EXPECT_EQ(device_->JobBytes(), stream);
    EXPECT_TRUE(table_->Monitor.pfnEndDocPort(port));
    // A job of a port without status is ended at EndDocPort.
    EXPECT_EQ(JobControl(jobId_), std::vector<DWORD>{JOB_CONTROL_LAST_PAGE_EJECTED});
}

TEST_F(Stream, InStatusModeThePrintCommandIsReplacedAndTheZeroBytesDropped) {
    HANDLE port = StartJob();
    ASSERT_TRUE(Port(port)->flags.Has(luma::langmon::kPortStatusCapable));
    Bytes stream = PageStream(16, 4, 2);
    std::size_t printAt = stream.size() - 512 - 64;
    // The call that holds the print command ends right after it.
    WriteResult r = Write(port, stream);
    EXPECT_TRUE(r.ok);
    EXPECT_EQ(r.written, printAt + 64);
    // The 512 bytes are reported as written and never reach the printer.
    r = Write(port, stream, printAt + 64);
    EXPECT_TRUE(r.ok);
    EXPECT_EQ(r.written, 512u);
    EXPECT_EQ(device_->JobBytes(), AsSentWithStatus(stream));
    EXPECT_FALSE(Port(port)->jobs->flags.Has(luma::langmon::kJobReadyConfirmed));
    EXPECT_TRUE(table_->Monitor.pfnEndDocPort(port));
    // Reported as printed when the status thread stops.
    EXPECT_EQ(JobControl(jobId_), std::vector<DWORD>{JOB_CONTROL_LAST_PAGE_EJECTED});
    EXPECT_TRUE(Boxes().empty());
}

TEST_F(Stream, TwoPagesInStatusModeArriveWhole) {
    HANDLE port = StartJob();
    Bytes stream = PageStream(30, 7, 3);
    Append(stream, PageStream(30, 7, 2, 0x55, true));
    ASSERT_TRUE(Spool(port, stream, 4096));
    EXPECT_EQ(device_->JobBytes(), AsSentWithStatus(stream));
    EXPECT_TRUE(table_->Monitor.pfnEndDocPort(port));
}

}  // namespace
