/*
 * Runs one Dear ImGui pass per frame and draws its triangles with SDL's geometry call. Create
 * builds the context, rasterises the font and uploads it as a texture; Frame then feeds in size,
 * time and mouse, lets the caller draw through an ImGuiPass, and renders the result. ProcessEvent
 * supplies input between frames when a window was given. ImGui works on a global current context,
 * so the entry points that touch it select this layer's context first.
 */
#include "platform/devgui/ImGuiLayer.h"

#include <SDL.h>
#include <backends/imgui_impl_sdl.h>
#include <imgui.h>
#include <imgui_stdlib.h>

#include <algorithm>
#include <cmath>

#include "platform/render/FontLibrary.h"
#include "platform/render/Renderer2D.h"

namespace platform::devgui {
namespace {

// Glyphs are rasterised once at the largest size the tools draw and scaled down.
constexpr float kAtlasFontPixels = 30.0f;

ImU32 ToImColor(GuiColor c) {
    // Clamps, then rounds to nearest: 0.5 gives 127.5, which becomes 128.
    auto byte = [](float v) { return static_cast<int>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); };
    return IM_COL32(byte(c.R), byte(c.G), byte(c.B), byte(c.A));
}

// ImGui's vertices carry R, G, B, A bytes in the order SDL_Color has them.
void RenderDrawData(SDL_Renderer* renderer, const ImDrawData* data) {
    for (int n = 0; n < data->CmdListsCount; ++n) {
        const ImDrawList* list = data->CmdLists[n];
        for (const ImDrawCmd& cmd : list->CmdBuffer) {
            // A callback command carries no triangles to draw.
            if (cmd.UserCallback != nullptr) continue;
            // ClipRect holds two corners, not a size: (10, 20, 110, 70) at display origin 0
            // becomes x 10, y 20, width 100, height 50.
            const SDL_Rect clip{static_cast<int>(cmd.ClipRect.x - data->DisplayPos.x),
                                static_cast<int>(cmd.ClipRect.y - data->DisplayPos.y),
                                static_cast<int>(cmd.ClipRect.z - cmd.ClipRect.x),
                                static_cast<int>(cmd.ClipRect.w - cmd.ClipRect.y)};
            if (clip.w <= 0 || clip.h <= 0) continue;
            SDL_RenderSetClipRect(renderer, &clip);
            // The command's indices count from VtxOffset, so the vertex pointer moves forward and
            // the vertex count below shrinks by the same amount.
            const ImDrawVert* v = list->VtxBuffer.Data + cmd.VtxOffset;
            constexpr int stride = sizeof(ImDrawVert);
            // Position, colour and texture coordinates are interleaved in one vertex, so all three
            // pointers share a stride. The texture id is the SDL_Texture pointer that Create
            // registered.
            SDL_RenderGeometryRaw(renderer, static_cast<SDL_Texture*>(cmd.GetTexID()), &v->pos.x, stride,
                                  reinterpret_cast<const SDL_Color*>(&v->col), stride, &v->uv.x, stride,
                                  list->VtxBuffer.Size - static_cast<int>(cmd.VtxOffset),
                                  list->IdxBuffer.Data + cmd.IdxOffset, static_cast<int>(cmd.ElemCount),
                                  sizeof(ImDrawIdx));
        }
    }
    // Otherwise later drawing would stay clipped to the last command's rectangle.
    SDL_RenderSetClipRect(renderer, nullptr);
}

// The calls of one pass, inside the full-screen window the pass opens.
class ImGuiPass final : public ImmediateGui {
public:
    ImGuiPass(float width, float height, ImFont* font) : Width_(width), Height_(height), Font_(font) {}
    float ScreenWidth() const override { return Width_; }
    float ScreenHeight() const override { return Height_; }

    // Goes straight to the draw list at an explicit size, so the window's font scale does not
    // apply. Text wraps at the rectangle's width and is cut off at its edges. Sizes below 1 are
    // raised to 1.
    void Label(std::string_view text, const GuiRect& rect, GuiColor color, int32_t fontSize) override {
        const ImVec4 clip(rect.X, rect.Y, rect.X + rect.Width, rect.Y + rect.Height);
        ImGui::GetWindowDrawList()->AddText(Font_, static_cast<float>(std::max(fontSize, 1)), ImVec2(rect.X, rect.Y),
                                            ToImColor(color), text.data(), text.data() + text.size(), rect.Width,
                                            &clip);
    }

    bool Button(std::string_view text, const GuiRect& rect) override {
        // ImGui derives a widget's identity from its label, so two buttons with the same text
        // would clash without the number. Buttons and fields are numbered in call order: adding or
        // dropping one between passes shifts the later ids, and a press or focus in progress can
        // be lost. Labels take no number.
        ImGui::PushID(NextId_++);
        ImGui::SetCursorScreenPos(ImVec2(rect.X, rect.Y));
        // The view need not end in a null character, which ImGui::Button requires.
        const std::string label(text);
        const bool clicked = ImGui::Button(label.c_str(), ImVec2(rect.Width, rect.Height));
        ImGui::PopID();
        return clicked;
    }

    std::string TextField(const GuiRect& rect, std::string_view text) override {
        ImGui::PushID(NextId_++);
        ImGui::SetCursorScreenPos(ImVec2(rect.X, rect.Y));
        ImGui::SetNextItemWidth(rect.Width);
        std::string value(text);
        // The "##" prefix hides the label. Edits reach the caller only through the returned
        // string, which it must pass in again next pass.
        ImGui::InputText("##field", &value);
        ImGui::PopID();
        return value;
    }

private:
    float Width_;
    float Height_;
    ImFont* Font_;
    // Frame makes a new ImGuiPass each time, so numbering restarts at 0 and the ids match from
    // frame to frame.
    int NextId_ = 0;
};

}  // namespace

// Owns the context and the font texture; Renderer and Window are borrowed. Create fills it step by
// step, so the destructor must cope with any prefix of the steps when Create returns early.
struct ImGuiLayer::Parts {
    render::Renderer2D* Renderer = nullptr;
    SDL_Window* Window = nullptr;
    ImGuiContext* Context = nullptr;
    SDL_Texture* FontTexture = nullptr;
    ImFont* Font = nullptr;
    bool PlatformBackend = false;

    ~Parts() {
        if (Context != nullptr) {
            ImGui::SetCurrentContext(Context);
            // The backend keeps its data in the current context, so it shuts down before that
            // context is destroyed.
            if (PlatformBackend) ImGui_ImplSDL2_Shutdown();
            ImGui::DestroyContext(Context);
        }
        // The texture belongs to the SDL renderer, so the layer must go before that renderer does.
        if (FontTexture != nullptr) SDL_DestroyTexture(FontTexture);
    }
};

ImGuiLayer::ImGuiLayer(std::unique_ptr<Parts> parts) : P_(std::move(parts)) {}
// Defined here because unique_ptr needs the complete Parts to delete it.
ImGuiLayer::~ImGuiLayer() = default;

std::unique_ptr<ImGuiLayer> ImGuiLayer::Create(render::Renderer2D& renderer, SDL_Window* window, std::string& error) {
    auto p = std::make_unique<Parts>();
    p->Renderer = &renderer;
    p->Window = window;
    p->Context = ImGui::CreateContext();
    ImGui::SetCurrentContext(p->Context);
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;  // no imgui.ini in the working folder
    io.LogFilename = nullptr;
    const std::string fontFile = render::FontLibrary::DefaultFontFile();
    ImFontConfig config;
    config.FontDataOwnedByAtlas = true;
    p->Font = io.Fonts->AddFontFromFileTTF(fontFile.c_str(), kAtlasFontPixels, &config,
                                           io.Fonts->GetGlyphRangesChineseSimplifiedCommon());
    if (p->Font == nullptr) {
        error = "the GUI cannot read the font " + fontFile;
        return nullptr;
    }
    unsigned char* pixels = nullptr;
    int width = 0;
    int height = 0;
    // Builds the atlas. The pixels stay owned by it and are valid until ClearTexData, which
    // therefore comes after the upload.
    io.Fonts->GetTexDataAsRGBA32(&pixels, &width, &height);
    p->FontTexture = SDL_CreateTexture(renderer.Sdl(), SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC, width, height);
    if (p->FontTexture == nullptr) {
        error = std::string("the GUI font texture: ") + SDL_GetError();
        return nullptr;
    }
    // The pitch is in bytes, 4 per pixel: a 512-pixel row takes 2048.
    SDL_UpdateTexture(p->FontTexture, nullptr, pixels, width * 4);
    // Textures start without blending on some renderers.
    SDL_SetTextureBlendMode(p->FontTexture, SDL_BLENDMODE_BLEND);
    io.Fonts->SetTexID(static_cast<ImTextureID>(p->FontTexture));
    io.Fonts->ClearTexData();
    // Without a window PlatformBackend stays false, and ProcessEvent and Frame leave the SDL
    // backend alone.
    if (window != nullptr) p->PlatformBackend = ImGui_ImplSDL2_InitForSDLRenderer(window);
    return std::unique_ptr<ImGuiLayer>(new ImGuiLayer(std::move(p)));
}

void ImGuiLayer::ProcessEvent(const SDL_Event& event) {
    if (!P_->PlatformBackend) return;
    ImGui::SetCurrentContext(P_->Context);
    ImGui_ImplSDL2_ProcessEvent(&event);
}

void ImGuiLayer::Frame(float deltaSeconds, const std::function<void(ImmediateGui&)>& draw) {
    ImGui::SetCurrentContext(P_->Context);
    ImGuiIO& io = ImGui::GetIO();
    const float width = static_cast<float>(P_->Renderer->Width());
    const float height = static_cast<float>(P_->Renderer->Height());
    if (P_->PlatformBackend) {
        // Must precede the assignments to io below: it writes its own display size and frame time,
        // which they replace.
        ImGui_ImplSDL2_NewFrame();
        // An unfocused window (and every offscreen one) leaves the mouse unknown.
        if (SDL_GetKeyboardFocus() != P_->Window) {
            int x = 0;
            int y = 0;
            SDL_GetMouseState(&x, &y);
            io.MousePos = ImVec2(static_cast<float>(x), static_cast<float>(y));
        }
    }
    // The frame has a fixed logical size whatever the window's size.
    io.DisplaySize = ImVec2(width, height);
    io.DisplayFramebufferScale = ImVec2(1, 1);
    // ImGui needs a positive time step, so zero or a negative value becomes 1/60 s.
    io.DeltaTime = deltaSeconds > 0 ? deltaSeconds : 1.0f / 60.0f;
    ImGui::NewFrame();
    ImGui::SetNextWindowPos(ImVec2(0, 0));
    ImGui::SetNextWindowSize(ImVec2(width, height));
    constexpr ImGuiWindowFlags flags = ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoBackground |
                                       ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoSavedSettings |
                                       ImGuiWindowFlags_NoBringToFrontOnFocus | ImGuiWindowFlags_NoScrollWithMouse;
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
    ImGui::Begin("##devgui", nullptr, flags);
    // Brings buttons and fields from the 30-pixel atlas size down to 14 pixels, a factor of about
    // 0.47.
    ImGui::SetWindowFontScale(14.0f / kAtlasFontPixels);
    ImGuiPass pass(width, height, P_->Font);
    draw(pass);
    ImGui::End();
    ImGui::PopStyleVar();
    ImGui::Render();
    // The triangles go directly to the SDL renderer, past Renderer2D, so the flush comes first to
    // keep the GUI on top.
    P_->Renderer->Flush();
    RenderDrawData(P_->Renderer->Sdl(), ImGui::GetDrawData());
}

void ImGuiLayer::InstallOverlay(std::function<float()> deltaSeconds, std::function<void(ImmediateGui&)> draw) {
    // The pass captures `this`, so the layer must stay alive as long as the renderer may run it.
    P_->Renderer->AddOverlayPass([this, deltaSeconds = std::move(deltaSeconds),
                                  draw = std::move(draw)](render::Renderer2D&) { Frame(deltaSeconds(), draw); });
}

}  // namespace platform::devgui
