// The renderer interface is a fixed table: callers and the editor rely on each operation's
// position. This reads the positions back from the compiler's virtual table layout (the Itanium
// C++ ABI used on Linux: a pointer to a virtual member holds 1 + its byte offset in the table, and
// the destructor takes two entries at the start).
#include "gfx/gfx.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>

namespace {

// Takes the position from the bytes of the member pointer itself, so nothing is called and no
// object is needed. Initialize, in slot 2, is entry 3 of the table: with 8-byte pointers its byte
// offset is 24, the pointer holds 25, (25 - 1) / 8 gives 3 and 3 - 1 gives 2.
template <typename F>
long slot_of(F member) {
    // In this ABI a member pointer is two words: the function part, then the adjustment added to
    // the object pointer. Where the size differs the build stops here, since the copy below would
    // read past the member or miss part of it.
    static_assert(sizeof(F) == 2 * sizeof(std::ptrdiff_t));
    // Only raw[0] tells the position; raw[1] is the object pointer adjustment and is not looked
    // at.
    std::ptrdiff_t raw[2];
    // The language has no cast from a member pointer to an integer, so the bytes are copied.
    std::memcpy(raw, &member, sizeof raw);
    // A non-virtual member holds a plain function address, which is even, while 1 + a multiple of
    // the pointer size is odd. The expected slots start at 1, so -1 matches no row and an
    // operation that stops being virtual fails the test.
    if ((raw[0] & 1) == 0) return -1;  // not virtual
    // The 1 has to come off before the division. The divisor is made signed because sizeof is
    // unsigned and would turn the whole division unsigned.
    const long entry = static_cast<long>((raw[0] - 1) / static_cast<std::ptrdiff_t>(sizeof(void*)));
    // This shift relies on the destructor being virtual and declared ahead of the operations:
    // entry 2 is then slot 1, and entry 115 is slot 114.
    return entry - 1;  // entries 0 and 1 are the destructor (slot 0)
}

// One row of the check, holding the required and the measured position side by side.
struct Slot {
    // The position callers rely on, written as a literal. Taken from the interface instead, it
    // would agree with any order.
    long slot;
    // Only shown when the row fails. It is not compared with the member measured in the same row,
    // so the two must be kept in step by hand.
    const char* name;
    // The result of slot_of for this build, or -1 for a member that is not virtual.
    long actual;
};

// Inserting a virtual operation between Clear (58) and Flip (59) would move Flip to 60 and make
// every row from 59 on fail. A changed parameter list goes unnoticed, as the member's type is
// deduced, but an overloaded name no longer compiles because its address becomes ambiguous.
TEST(RendererInterface, OperationsSitAtTheirFixedSlots) {
    // Rows run in slot order from 1. The destructor's slot 0 has no row because the address of a
    // destructor cannot be taken. The Reserved rows matter as much as the others: those members
    // hold positions, and dropping one from the interface would pull all later operations forward.
    const Slot slots[] = {
        {1, "Reserved1", slot_of(&GfxDevice::Reserved1)},
        {2, "Initialize", slot_of(&GfxDevice::Initialize)},
        {3, "HasSecondaryDriver", slot_of(&GfxDevice::HasSecondaryDriver)},
        {4, "Shutdown", slot_of(&GfxDevice::Shutdown)},
        {5, "GetName", slot_of(&GfxDevice::GetName)},
        {6, "OnResize", slot_of(&GfxDevice::OnResize)},
        {7, "GetTextureName", slot_of(&GfxDevice::GetTextureName)},
        {8, "Reserved8", slot_of(&GfxDevice::Reserved8)},
        {9, "GetTextureCount", slot_of(&GfxDevice::GetTextureCount)},
        {10, "Reserved10", slot_of(&GfxDevice::Reserved10)},
        {11, "GetTextureWidth", slot_of(&GfxDevice::GetTextureWidth)},
        {12, "GetTextureHeight", slot_of(&GfxDevice::GetTextureHeight)},
        {13, "GetTextureMemorySize", slot_of(&GfxDevice::GetTextureMemorySize)},
        {14, "Reserved14", slot_of(&GfxDevice::Reserved14)},
        {15, "SaveScreenShot", slot_of(&GfxDevice::SaveScreenShot)},
        {16, "SelectViewport", slot_of(&GfxDevice::SelectViewport)},
        {17, "SetViewport", slot_of(&GfxDevice::SetViewport)},
        {18, "SetPerspective", slot_of(&GfxDevice::SetPerspective)},
        {19, "SetOrthographic", slot_of(&GfxDevice::SetOrthographic)},
        {20, "GetProjectionRaw", slot_of(&GfxDevice::GetProjectionRaw)},
        {21, "GetProjection", slot_of(&GfxDevice::GetProjection)},
        {22, "LoadProjectionRaw", slot_of(&GfxDevice::LoadProjectionRaw)},
        {23, "LoadProjection", slot_of(&GfxDevice::LoadProjection)},
        {24, "LoadProjectionIdentity", slot_of(&GfxDevice::LoadProjectionIdentity)},
        {25, "PushProjection", slot_of(&GfxDevice::PushProjection)},
        {26, "PopProjection", slot_of(&GfxDevice::PopProjection)},
        {27, "MultiplyWorld", slot_of(&GfxDevice::MultiplyWorld)},
        {28, "LoadWorldIdentity", slot_of(&GfxDevice::LoadWorldIdentity)},
        {29, "PushWorld", slot_of(&GfxDevice::PushWorld)},
        {30, "PopWorld", slot_of(&GfxDevice::PopWorld)},
        {31, "GetWorldRaw", slot_of(&GfxDevice::GetWorldRaw)},
        {32, "GetWorld", slot_of(&GfxDevice::GetWorld)},
        {33, "LoadWorldRaw", slot_of(&GfxDevice::LoadWorldRaw)},
        {34, "LoadWorld", slot_of(&GfxDevice::LoadWorld)},
        {35, "MultiplyView", slot_of(&GfxDevice::MultiplyView)},
        {36, "GetViewRaw", slot_of(&GfxDevice::GetViewRaw)},
        {37, "GetView", slot_of(&GfxDevice::GetView)},
        {38, "LoadViewRaw", slot_of(&GfxDevice::LoadViewRaw)},
        {39, "LoadView", slot_of(&GfxDevice::LoadView)},
        {40, "LoadViewIdentity", slot_of(&GfxDevice::LoadViewIdentity)},
        {41, "PushView", slot_of(&GfxDevice::PushView)},
        {42, "PopView", slot_of(&GfxDevice::PopView)},
        {43, "LoadTexture", slot_of(&GfxDevice::LoadTexture)},
        {44, "FindTexture", slot_of(&GfxDevice::FindTexture)},
        {45, "CreateTextureFromBitmap", slot_of(&GfxDevice::CreateTextureFromBitmap)},
        {46, "CreateTexture", slot_of(&GfxDevice::CreateTexture)},
        {47, "LockTexture", slot_of(&GfxDevice::LockTexture)},
        {48, "UnlockTexture", slot_of(&GfxDevice::UnlockTexture)},
        {49, "ReleaseTexture", slot_of(&GfxDevice::ReleaseTexture)},
        {50, "SetTexture", slot_of(&GfxDevice::SetTexture)},
        {51, "ReloadTextures", slot_of(&GfxDevice::ReloadTextures)},
        {52, "GetTextureKind", slot_of(&GfxDevice::GetTextureKind)},
        {53, "Reserved53", slot_of(&GfxDevice::Reserved53)},
        {54, "Reserved54", slot_of(&GfxDevice::Reserved54)},
        {55, "BlitTexture", slot_of(&GfxDevice::BlitTexture)},
        {56, "Reserved56", slot_of(&GfxDevice::Reserved56)},
        {57, "Reserved57", slot_of(&GfxDevice::Reserved57)},
        {58, "Clear", slot_of(&GfxDevice::Clear)},
        {59, "Flip", slot_of(&GfxDevice::Flip)},
        {60, "BeginScene", slot_of(&GfxDevice::BeginScene)},
        {61, "EndScene", slot_of(&GfxDevice::EndScene)},
        {62, "SetFog", slot_of(&GfxDevice::SetFog)},
        {63, "SetClearValue", slot_of(&GfxDevice::SetClearValue)},
        {64, "SetTextureFactor", slot_of(&GfxDevice::SetTextureFactor)},
        {65, "ApplyStates", slot_of(&GfxDevice::ApplyStates)},
        {66, "SetMaterial", slot_of(&GfxDevice::SetMaterial)},
        {67, "GetMaterial", slot_of(&GfxDevice::GetMaterial)},
        {68, "SetTextureStageState", slot_of(&GfxDevice::SetTextureStageState)},
        {69, "SupportsWBuffer", slot_of(&GfxDevice::SupportsWBuffer)},
        {70, "DrawTriangle", slot_of(&GfxDevice::DrawTriangle)},
        {71, "DrawIndexedStrided", slot_of(&GfxDevice::DrawIndexedStrided)},
        {72, "DrawIndexed", slot_of(&GfxDevice::DrawIndexed)},
        {73, "DrawLine", slot_of(&GfxDevice::DrawLine)},
        {74, "DrawLineXYZ", slot_of(&GfxDevice::DrawLineXYZ)},
        {75, "DrawBox", slot_of(&GfxDevice::DrawBox)},
        {76, "DrawCube", slot_of(&GfxDevice::DrawCube)},
        {77, "NotImplemented", slot_of(&GfxDevice::NotImplemented)},
        {78, "DrawAxes", slot_of(&GfxDevice::DrawAxes)},
        {79, "FlushText", slot_of(&GfxDevice::FlushText)},
        {80, "QueueText", slot_of(&GfxDevice::QueueText)},
        {81, "DrawAxes2", slot_of(&GfxDevice::DrawAxes2)},
        {82, "Reserved82", slot_of(&GfxDevice::Reserved82)},
        {83, "Reserved83", slot_of(&GfxDevice::Reserved83)},
        {84, "Reserved84", slot_of(&GfxDevice::Reserved84)},
        {85, "Reserved85", slot_of(&GfxDevice::Reserved85)},
        {86, "AddLight", slot_of(&GfxDevice::AddLight)},
        {87, "SetLightPosition", slot_of(&GfxDevice::SetLightPosition)},
        {88, "SetStoredVector", slot_of(&GfxDevice::SetStoredVector)},
        {89, "GetStoredVector", slot_of(&GfxDevice::GetStoredVector)},
        {90, "GetLightCount", slot_of(&GfxDevice::GetLightCount)},
        {91, "GetLightIndex", slot_of(&GfxDevice::GetLightIndex)},
        {92, "RemoveLight", slot_of(&GfxDevice::RemoveLight)},
        {93, "SetLightDirection", slot_of(&GfxDevice::SetLightDirection)},
        {94, "SetLightDiffuse", slot_of(&GfxDevice::SetLightDiffuse)},
        {95, "SetLightSpecular", slot_of(&GfxDevice::SetLightSpecular)},
        {96, "SetLightAmbient", slot_of(&GfxDevice::SetLightAmbient)},
        {97, "SetLightRange", slot_of(&GfxDevice::SetLightRange)},
        {98, "SetLightFalloff", slot_of(&GfxDevice::SetLightFalloff)},
        {99, "SetLightAttenuation", slot_of(&GfxDevice::SetLightAttenuation)},
        {100, "SetLightCone", slot_of(&GfxDevice::SetLightCone)},
        {101, "EnableLight", slot_of(&GfxDevice::EnableLight)},
        {102, "SetLightType", slot_of(&GfxDevice::SetLightType)},
        {103, "GetLightType", slot_of(&GfxDevice::GetLightType)},
        {104, "GetLightDirection", slot_of(&GfxDevice::GetLightDirection)},
        {105, "GetLightPosition", slot_of(&GfxDevice::GetLightPosition)},
        {106, "GetLightDiffuse", slot_of(&GfxDevice::GetLightDiffuse)},
        {107, "GetLightSpecular", slot_of(&GfxDevice::GetLightSpecular)},
        {108, "GetLightAmbient", slot_of(&GfxDevice::GetLightAmbient)},
        {109, "GetLightRange", slot_of(&GfxDevice::GetLightRange)},
        {110, "GetLightFalloff", slot_of(&GfxDevice::GetLightFalloff)},
        {111, "GetLightAttenuation", slot_of(&GfxDevice::GetLightAttenuation)},
        {112, "GetLightCone", slot_of(&GfxDevice::GetLightCone)},
        {113, "IsLightEnabled", slot_of(&GfxDevice::IsLightEnabled)},
        {114, "SetBumpTexture", slot_of(&GfxDevice::SetBumpTexture)},
    };
    // One row for each slot from 1 to 114, so a row lost in an edit stops the build. The number
    // counts rows, not operations: a virtual added after SetBumpTexture lands in slot 115 and is
    // checked only once it has a row and this count is raised.
    static_assert(sizeof(slots) / sizeof(slots[0]) == 114);
    // EXPECT lets the loop go on after a mismatch, so one run names every displaced operation, and
    // the first name printed shows where the shift begins.
    for (const Slot& s : slots) EXPECT_EQ(s.actual, s.slot) << s.name;
}

}  // namespace
