// Everything a system needs of the entity runtime.
#pragma once

#include "platform/ecs/Blob.h"
#include "platform/ecs/BuiltinComponents.h"
#include "platform/ecs/CommandBuffer.h"
#include "platform/ecs/ComponentLookup.h"
#include "platform/ecs/DynamicBuffer.h"
#include "platform/ecs/Entity.h"
#include "platform/ecs/EntityQuery.h"
#include "platform/ecs/System.h"
#include "platform/ecs/World.h"
