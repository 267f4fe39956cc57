// SCSI devices as the system exposes them: opened by name ("LPT1:",
// "\\.\Scanner0"), asked for their address and their adapter's limits, and
// given commands through the direct pass-through. Every name routes to the
// device backend attached under it (platform/scsi_backend.h). CloseHandle
// closes an open device.
#pragma once

#include <cstddef>

#include "platform/create_file.h"
#include "platform/handle.h"
#include "platform/types.h"

inline constexpr DWORD IOCTL_SCSI_GET_CAPABILITIES = 0x00041010u;
inline constexpr DWORD IOCTL_SCSI_GET_ADDRESS = 0x00041018u;
inline constexpr DWORD IOCTL_SCSI_PASS_THROUGH_DIRECT = 0x0004D014u;

inline constexpr UCHAR SCSI_IOCTL_DATA_OUT = 0;
inline constexpr UCHAR SCSI_IOCTL_DATA_IN = 1;
inline constexpr UCHAR SCSI_IOCTL_DATA_UNSPECIFIED = 2;

struct SCSI_ADDRESS {
    ULONG Length;
    UCHAR PortNumber;
    UCHAR PathId;
    UCHAR TargetId;
    UCHAR Lun;
};
static_assert(sizeof(SCSI_ADDRESS) == 8);

struct IO_SCSI_CAPABILITIES {
    ULONG Length;
    ULONG MaximumTransferLength;
    ULONG MaximumPhysicalPages;
    ULONG SupportedAsynchronousEvents;
    ULONG AlignmentMask;
    BOOLEAN TaggedQueuing;
    BOOLEAN AdapterScansDown;
    BOOLEAN AdapterUsesPio;
};
static_assert(sizeof(IO_SCSI_CAPABILITIES) == 24);
static_assert(offsetof(IO_SCSI_CAPABILITIES, AlignmentMask) == 16);

// The pass-through header with the byte layout of the 32-bit platform (44
// bytes). Its 4-byte DataBuffer field cannot hold a pointer of this 64-bit
// build: it stays 0 and the buffer's address travels in the DataBuffer field
// of SCSI_PASS_THROUGH_DIRECT_REQUEST below.
struct SCSI_PASS_THROUGH_DIRECT {
    USHORT Length;
    UCHAR ScsiStatus;
    UCHAR PathId;
    UCHAR TargetId;
    UCHAR Lun;
    UCHAR CdbLength;
    UCHAR SenseInfoLength;
    UCHAR DataIn;
    UCHAR Alignment[3];
    ULONG DataTransferLength;
    ULONG TimeOutValue;
    ULONG DataBuffer32;
    ULONG SenseInfoOffset;
    UCHAR Cdb[16];
};
static_assert(sizeof(SCSI_PASS_THROUGH_DIRECT) == 44);
static_assert(offsetof(SCSI_PASS_THROUGH_DIRECT, DataTransferLength) == 12);
static_assert(offsetof(SCSI_PASS_THROUGH_DIRECT, TimeOutValue) == 16);
static_assert(offsetof(SCSI_PASS_THROUGH_DIRECT, DataBuffer32) == 20);
static_assert(offsetof(SCSI_PASS_THROUGH_DIRECT, SenseInfoOffset) == 24);
static_assert(offsetof(SCSI_PASS_THROUGH_DIRECT, Cdb) == 28);

// What IOCTL_SCSI_PASS_THROUGH_DIRECT takes and gives back: the 68-byte block
// of header, sense space and reserved words, byte for byte, then the data
// buffer's address. SenseInfoOffset counts from the start of the block.
struct SCSI_PASS_THROUGH_DIRECT_REQUEST {
    SCSI_PASS_THROUGH_DIRECT Header;
    ULONG Reserved1;
    UCHAR Sense[16];
    ULONG Reserved2;
    PVOID DataBuffer;
};
inline constexpr std::size_t kScsiRequestBlockBytes = 68;
static_assert(offsetof(SCSI_PASS_THROUGH_DIRECT_REQUEST, Sense) == 48);
static_assert(offsetof(SCSI_PASS_THROUGH_DIRECT_REQUEST, Reserved2) == 64);
static_assert(offsetof(SCSI_PASS_THROUGH_DIRECT_REQUEST, DataBuffer) >= kScsiRequestBlockBytes);

struct SYSTEM_INFO {
    WORD wProcessorArchitecture;
    WORD wReserved;
    DWORD dwPageSize;
    LPVOID lpMinimumApplicationAddress;
    LPVOID lpMaximumApplicationAddress;
    ULONG_PTR dwActiveProcessorMask;
    DWORD dwNumberOfProcessors;
    DWORD dwProcessorType;
    DWORD dwAllocationGranularity;
    WORD wProcessorLevel;
    WORD wProcessorRevision;
};
using LPSYSTEM_INFO = SYSTEM_INFO*;

// CreateFileW (platform/create_file.h) opens a device by its name: a name with no
// device attached, or whose device is not present, fails with ERROR_FILE_NOT_FOUND.
LUMA_API BOOL DeviceIoControl(HANDLE device, DWORD code, LPVOID inBuffer, DWORD inSize,
                              LPVOID outBuffer, DWORD outSize, LPDWORD returned,
                              LPOVERLAPPED overlapped);
// The page size is the emulated system's 4096 bytes, whatever this machine uses.
LUMA_API void GetSystemInfo(LPSYSTEM_INFO info);
