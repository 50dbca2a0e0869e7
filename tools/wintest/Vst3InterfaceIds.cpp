// The VST3 interface IDs the host asks for beyond the SDK's core ones (coreiids.cpp).
#include <pluginterfaces/vst/ivstaudioprocessor.h>
#include <pluginterfaces/vst/ivstcomponent.h>

namespace Steinberg
{
namespace Vst
{
DEF_CLASS_IID (IComponent)
DEF_CLASS_IID (IAudioProcessor)
} // namespace Vst
} // namespace Steinberg
