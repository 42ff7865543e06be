// The engine's message-box texts, shown through PlayerWindow::ShowMessageBox.
#pragma once

#define MSG_OPEN_FAILED "打开媒体文件失败！"
#define MSG_NOT_STANDARD_VIDEO "不是标准的视频文件！"
#define MSG_NO_CODECS "could not open codecs"
#define MSG_SDL_INIT_FAILED "Could not initialize SDL "
#define MSG_VIDEOSTATE_FAILED "Failed to initialize VideoState!"
