// Forward declarations for headers that only pass engine objects around.
#pragma once
#include "engine/base/types.h"
namespace engine {
class Ref; class Node; class Layer; class Scene; class Sprite; class Menu; class MenuItem;
class MenuItemImage; class ParticleSystem; class ProgressBar; class Label; class Timeline;
class Action; class Texture; class ScrollView; class Touch; class Event;
}
