#include "QtBackend.h"
#include "OnScreenBackendEntry.h"

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSlider>
#include <QSocketNotifier>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include "DebugStr.h"
#include "WindowingInput.h"
#include "WindowingStrings.h"

namespace Windowing
{
	namespace
	{
		QString ToQt(std::string const& text)
		{
			return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
		}

		QRect ToQt(Rect const& r)
		{
			return QRect(r.left, r.top, r.right - r.left, r.bottom - r.top);
		}

		// A window's top-level widget: paints the port surface and turns a
		// person's mouse, moves, resizes and closing into the core's input.
		class WindowWidget : public QWidget
		{
		public:
			explicit WindowWidget(WindowRef window) : _window(window)
			{
				setMouseTracking(true);
				setAttribute(Qt::WA_DeleteOnClose, false);
				_resizeDone.setSingleShot(true);
				_resizeDone.setInterval(250);
				QObject::connect(&_resizeDone, &QTimer::timeout, [this] {
					if (Shown())
						Input::UserResizeCompleted(_window);
				});
			}

			// Set while the widget follows the model, so that its own events are not input.
			bool following = false;

		protected:
			void paintEvent(QPaintEvent*) override
			{
				PortImage const& surface = _window->surface;
				if (surface.width <= 0 || surface.height <= 0)
					return;
				QImage const image(reinterpret_cast<uchar const*>(surface.pixels.data()), surface.width, surface.height,
								   surface.width * 3, QImage::Format_RGB888);
				// The port shows through the user panes only: what was drawn where
				// a pane lay before the window changed size stays hidden.
				QPainter painter(this);
				painter.fillRect(rect(), QColor(kPortBackground.red, kPortBackground.green, kPortBackground.blue));
				for (auto const& control : _window->controls)
					if (control->description.kind == kControlKindUserPane && control->visible)
					{
						QRect const pane = ToQt(control->bounds).intersected(image.rect());
						painter.drawImage(pane.topLeft(), image, pane);
					}
			}

			void mousePressEvent(QMouseEvent* event) override { Mouse(kEventMouseDown, event); }
			void mouseReleaseEvent(QMouseEvent* event) override { Mouse(kEventMouseUp, event); }
			void mouseMoveEvent(QMouseEvent* event) override
			{
				Mouse(event->buttons() != Qt::NoButton ? kEventMouseDragged : kEventMouseMoved, event);
			}

			// Return and Escape reach the window only when no control took them: an
			// open pop-up's list or menu is a window of its own and keeps its keys,
			// and the controls here pass them on.
			void keyPressEvent(QKeyEvent* event) override
			{
				bool const plain = (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
				int const key = event->key();
				if (!plain || (key != Qt::Key_Return && key != Qt::Key_Enter && key != Qt::Key_Escape))
				{
					QWidget::keyPressEvent(event);
					return;
				}
				if (Shown())
					(key == Qt::Key_Escape ? Input::Escape : Input::Return)(_window);
			}

			// The window is laid out within its size limits only. A platform window
			// sized outside them (where no window manager keeps to the limits) is
			// asked once to take the nearest allowed size; one that keeps its size
			// shows part of the window.
			void resizeEvent(QResizeEvent* event) override
			{
				QWidget::resizeEvent(event);
				QSize const offered = size();
				bool const insisted = offered == _offered;
				_offered = offered;
				if (following || !Shown())
					return;
				int width = offered.width(), height = offered.height();
				Input::AllowedSize(_window, width, height);
				if (!Shown())
					return;
				QSize const allowed(width, height);
				Rect const& c = _window->content;
				if (allowed != QSize(c.right - c.left, c.bottom - c.top))
				{
					Input::UserResizeStep(_window, width, height);
					_resizeDone.start();
				}
				else if (allowed != offered && !insisted)
				{
					following = true;
					resize(allowed);
					following = false;
				}
			}

			void moveEvent(QMoveEvent* event) override
			{
				QWidget::moveEvent(event);
				QPoint const origin = geometry().topLeft();
				if (!following && IsOpenWindow(_window) &&
					(origin.x() != _window->content.left || origin.y() != _window->content.top))
					Input::UserMove(_window, origin.x(), origin.y());
			}

			void closeEvent(QCloseEvent* event) override
			{
				event->ignore();
				if (IsOpenWindow(_window))
					Input::Close(_window);
			}

		private:
			// Input goes to a window that is open and shown: one its dialog has
			// ended is only hidden until its loop returns.
			bool Shown() const { return IsOpenWindow(_window) && _window->visible; }

			void Mouse(UInt32 kind, QMouseEvent* event)
			{
				if (!IsOpenWindow(_window))
					return;
				QPoint const at = event->position().toPoint();
				Input::Mouse(_window, kind, Point{static_cast<SInt16>(at.y()), static_cast<SInt16>(at.x())});
			}

			WindowRef _window;
			QTimer _resizeDone;
			QSize _offered; // the size the window last had, asked for or given
		};

		// Two stacked arrow buttons that repeat while held.
		QWidget* MakeLittleArrows(ControlRef control, QWidget* parent)
		{
			QWidget* const arrows = new QWidget(parent);
			QVBoxLayout* const layout = new QVBoxLayout(arrows);
			layout->setContentsMargins(0, 0, 0, 0);
			layout->setSpacing(0);
			for (ControlPartCode part : {kControlUpButtonPart, kControlDownButtonPart})
			{
				QToolButton* const button = new QToolButton(arrows);
				button->setArrowType(part == kControlUpButtonPart ? Qt::UpArrow : Qt::DownArrow);
				button->setAutoRepeat(true);
				button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
				layout->addWidget(button);
				QObject::connect(button, &QToolButton::clicked, [control, part] { Input::PressArrow(control, part); });
			}
			return arrows;
		}

		Qt::Alignment Alignment(ControlDescription const& description)
		{
			switch (description.alignment)
			{
				case ControlDescription::Alignment::Centre:
					return Qt::AlignHCenter;
				case ControlDescription::Alignment::Right:
					return Qt::AlignRight;
				default:
					return Qt::AlignLeft;
			}
		}

		QWidget* MakeControlWidget(ControlRef control, QWidget* parent)
		{
			OSType const kind = control->description.kind;
			switch (kind)
			{
				case kControlKindPushButton:
				{
					QPushButton* const button = new QPushButton(parent);
					button->setAutoDefault(false);
					QObject::connect(button, &QPushButton::clicked, [control] { Input::Click(control); });
					return button;
				}
				case kControlKindCheckBox:
				case kControlKindRadioButton:
				{
					QAbstractButton* const button = kind == kControlKindCheckBox
														? static_cast<QAbstractButton*>(new QCheckBox(parent))
														: static_cast<QAbstractButton*>(new QRadioButton(parent));
					button->setAutoExclusive(false);
					// The core decides the value; the widget shows it again after the click.
					QObject::connect(button, &QAbstractButton::clicked, [control] {
						Input::Click(control);
						if (IsLiveControl(control))
							GetBackend().ControlChanged(control);
					});
					return button;
				}
				case kControlKindSlider:
				{
					QSlider* const slider = new QSlider(Qt::Horizontal, parent);
					QObject::connect(slider, &QSlider::valueChanged, [control, slider](int value) {
						Input::TrackSlider(control, {value}, !slider->isSliderDown());
					});
					QObject::connect(slider, &QSlider::sliderReleased,
									 [control] { Input::TrackSlider(control, {}, true); });
					return slider;
				}
				case kControlKindLittleArrows:
					return MakeLittleArrows(control, parent);
				case kControlKindPopupButton:
				{
					QComboBox* const popup = new QComboBox(parent);
					QObject::connect(popup, QOverload<int>::of(&QComboBox::activated),
									 [control](int index) { Input::ChoosePopupItem(control, index); });
					return popup;
				}
				case kControlKindStaticText:
				case kControlKindHIStaticTextBox:
				{
					QLabel* const label = new QLabel(parent);
					label->setWordWrap(kind == kControlKindHIStaticTextBox);
					label->setAlignment(Alignment(control->description) | Qt::AlignTop);
					label->setTextInteractionFlags(Qt::TextSelectableByMouse);
					QFont font = label->font();
					font.setBold(control->description.bold);
					label->setFont(font);
					return label;
				}
				case kControlKindEditUnicodeText:
				{
					QLineEdit* const edit = new QLineEdit(parent);
					edit->setAlignment(Alignment(control->description) | Qt::AlignVCenter);
					QObject::connect(edit, &QLineEdit::textEdited,
									 [control](QString const& text) { SetControlText(control, text.toStdString()); });
					return edit;
				}
				case kControlKindGroupBox:
				{
					// A frame and a title only: what lies inside, the port included, shows.
					QGroupBox* const group = new QGroupBox(parent);
					group->setAttribute(Qt::WA_TransparentForMouseEvents);
					group->setStyleSheet("QGroupBox { background: transparent; border: 1px solid palette(mid);"
										 " border-radius: 4px; margin-top: 9px; }"
										 "QGroupBox::title { subcontrol-origin: margin; left: 10px; padding: 0 3px; }");
					return group;
				}
				case kControlKindSeparator:
				{
					QFrame* const line = new QFrame(parent);
					line->setFrameShape(QFrame::HLine);
					line->setFrameShadow(QFrame::Sunken);
					return line;
				}
				default:
					return nullptr; // user panes: the port shows through
			}
		}

		template <class Widget>
		Widget* As(QWidget* widget)
		{
			return dynamic_cast<Widget*>(widget);
		}

		void Follow(ControlRef control, QWidget* widget)
		{
			QSignalBlocker const quiet(widget);
			widget->setGeometry(ToQt(control->bounds));
			widget->setEnabled(control->active);
			widget->setVisible(control->visible && control->window->visible);
			if (QPushButton* const button = As<QPushButton>(widget))
				button->setText(ToQt(control->title));
			else if (QAbstractButton* const check = As<QAbstractButton>(widget))
			{
				check->setText(ToQt(control->title));
				check->setChecked(control->value != 0);
			}
			else if (QSlider* const slider = As<QSlider>(widget))
			{
				if (!slider->isSliderDown())
				{
					slider->setRange(control->minimum, std::max(control->minimum, control->maximum));
					slider->setValue(control->value);
				}
			}
			else if (QComboBox* const popup = As<QComboBox>(widget))
			{
				popup->clear();
				if (control->menu != nullptr)
					for (std::string const& item : control->menu->items)
						popup->addItem(ToQt(item));
				popup->setCurrentIndex(control->value - 1);
			}
			else if (QLabel* const label = As<QLabel>(widget))
				label->setText(ToQt(control->text));
			else if (QLineEdit* const edit = As<QLineEdit>(widget))
			{
				if (edit->text() != ToQt(control->text))
					edit->setText(ToQt(control->text));
			}
			else if (QGroupBox* const group = As<QGroupBox>(widget))
				group->setTitle(ToQt(control->title));
		}

		Qt::CursorShape Shape(ThemeCursor cursor)
		{
			switch (cursor)
			{
				case kThemeClosedHandCursor:
					return Qt::ClosedHandCursor;
				case kThemeOpenHandCursor:
					return Qt::OpenHandCursor;
				default:
					return Qt::ArrowCursor;
			}
		}

		char applicationName[] = "filterhost";

		// Qt ends the process when it cannot start after all (a display that was there
		// a moment ago and cannot be reached now): its report is held back, and the
		// program ends with one line and the status of a display that is not there
		// instead of an abort. Its messages are passed on once it has started.
		struct StartMessage
		{
			QtMsgType type;
			std::string category;
			QString text;
		};
		std::vector<StartMessage> startMessages;

		void HoldStartMessage(QtMsgType type, QMessageLogContext const& context, QString const& text)
		{
			if (type != QtFatalMsg)
			{
				startMessages.push_back({type, context.category != nullptr ? context.category : "", text});
				return;
			}
			QString const reason = startMessages.empty() ? text.section('\n', 0, 0) : startMessages.front().text;
			std::fprintf(stderr, "%s: cannot show windows: %s\n", applicationName, reason.toLocal8Bit().constData());
			std::fflush(stderr);
			std::_Exit(2);
		}

		// Qt's own notes (debug, information and warnings, such as a missing runtime folder)
		// are not the program's to show: they go to DebugStr's channel, silent unless
		// WENDALE_DEBUGSTR is set. Critical and fatal messages reach Qt's own handler.
		QtMessageHandler qtHandler = nullptr;

		void PassOnMessage(QtMsgType type, QMessageLogContext const& context, QString const& text)
		{
			if (type == QtDebugMsg || type == QtInfoMsg || type == QtWarningMsg)
				DebugStr(qFormatLogMessage(type, context, text).toLocal8Bit().constData());
			else if (qtHandler != nullptr)
				qtHandler(type, context, text);
		}

		void EnsureApplication()
		{
			if (QApplication::instance() != nullptr)
				return;
			static int argc = 1;
			static char* argv[] = {applicationName, nullptr};
			qtHandler = qInstallMessageHandler(HoldStartMessage);
			new QApplication(argc, argv);
			qInstallMessageHandler(PassOnMessage);
			for (StartMessage const& message : startMessages)
				PassOnMessage(message.type, QMessageLogContext(nullptr, 0, nullptr, message.category.c_str()),
							  message.text);
			startMessages.clear();
			// Number texts are read and written in the C locale.
			std::setlocale(LC_NUMERIC, "C");
		}
	}

	QtBackend::QtBackend()
	{
		EnsureApplication();
		if (int const wakes = WakeDescriptor(); wakes >= 0)
		{
			_wakes = std::make_unique<QSocketNotifier>(wakes, QSocketNotifier::Read);
			QObject::connect(_wakes.get(), &QSocketNotifier::activated, [] { DrainWakes(); });
		}
	}

	QtBackend::~QtBackend() = default;

	QtBackend& QtBackend::Instance()
	{
		static QtBackend backend;
		return backend;
	}

	void QtBackend::Install()
	{
		SetBackend(&Instance());
		SetOnScreen(true);
	}

	QWidget* QtBackend::GetWidget(WindowRef window)
	{
		return IsLiveWindow(window) ? static_cast<QWidget*>(window->backendData) : nullptr;
	}

	QWidget* QtBackend::GetWidget(ControlRef control)
	{
		return IsLiveControl(control) ? static_cast<QWidget*>(control->backendData) : nullptr;
	}

	bool QtBackend::Pump(WindowRef)
	{
		// Sleeps until an event, a timer or a wake of the loop comes.
		QCoreApplication::sendPostedEvents();
		QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents | QEventLoop::AllEvents);
		return true;
	}

	DialogItemIndex QtBackend::RunAlert(Alert const& alert)
	{
		QMessageBox box;
		box.setIcon(alert.type == kAlertStopAlert      ? QMessageBox::Critical
					: alert.type == kAlertCautionAlert ? QMessageBox::Warning
													   : QMessageBox::Information);
		box.setWindowTitle(ToQt(alert.title.empty() ? std::string("Message") : alert.title));
		box.setText(ToQt(alert.title));
		box.setInformativeText(ToQt(alert.message));
		QPushButton* const defaultButton = box.addButton(ToQt(alert.defaultText), QMessageBox::AcceptRole);
		QPushButton* cancelButton = nullptr;
		if (!alert.cancelText.empty())
			cancelButton = box.addButton(ToQt(alert.cancelText), QMessageBox::RejectRole);
		box.setDefaultButton(defaultButton);
		box.setEscapeButton(cancelButton != nullptr ? static_cast<QAbstractButton*>(cancelButton)
													: static_cast<QAbstractButton*>(defaultButton));
		box.exec();
		return box.clickedButton() == cancelButton && cancelButton != nullptr ? alert.cancelButton
																			  : alert.defaultButton;
	}

	void QtBackend::WindowCreated(WindowRef window)
	{
		WindowWidget* const widget = new WindowWidget(window);
		window->backendData = widget;
		// Group boxes first, so that the controls inside them lie above.
		for (bool groups : {true, false})
			for (auto const& control : window->controls)
				if ((control->description.kind == kControlKindGroupBox) == groups)
					control->backendData = MakeControlWidget(control.get(), widget);
		WindowChanged(window);
	}

	void QtBackend::WindowChanged(WindowRef window)
	{
		WindowWidget* const widget = static_cast<WindowWidget*>(GetWidget(window));
		if (widget == nullptr)
			return;
		widget->following = true;
		widget->setWindowTitle(ToQt(window->title));
		QRect const content = ToQt(window->content);
		if (widget->geometry() != content)
			widget->setGeometry(content);
		if (!window->resizable)
			widget->setFixedSize(content.size());
		for (auto const& control : window->controls)
			if (control->backendData != nullptr)
				Follow(control.get(), static_cast<QWidget*>(control->backendData));
		if (window->visible && !widget->isVisible())
		{
			if (window->resizable)
			{
				Point minimum, maximum;
				Input::SizeLimits(window, minimum, maximum);
				widget->setMinimumSize(minimum.h, minimum.v);
				widget->setMaximumSize(maximum.h, maximum.v);
			}
			widget->show();
			widget->raise();
			widget->activateWindow();
		}
		else if (!window->visible && widget->isVisible())
			widget->hide();
		widget->update();
		widget->following = false;
	}

	void QtBackend::WindowDisposed(WindowRef window)
	{
		delete static_cast<WindowWidget*>(GetWidget(window));
		window->backendData = nullptr;
		for (auto const& control : window->controls)
			control->backendData = nullptr;
	}

	void QtBackend::ControlChanged(ControlRef control)
	{
		if (QWidget* const widget = GetWidget(control))
			Follow(control, widget);
	}

	void QtBackend::PortDamaged(WindowRef window, Rect const& area)
	{
		if (QWidget* const widget = GetWidget(window))
			widget->update(ToQt(area));
	}

	void QtBackend::CursorChanged(ThemeCursor cursor)
	{
		for (WindowRef window : Windows())
			if (QWidget* const widget = GetWidget(window))
				widget->setCursor(Shape(cursor));
	}

	void QtBackend::LoopStarted(WindowRef window)
	{
		if (QWidget* const widget = GetWidget(window))
			widget->setWindowModality(Qt::ApplicationModal);
	}

	void QtBackend::LoopQuit(WindowRef)
	{
		// A loop quit outside a Qt event (or by a posted one) must not wait for the next.
		if (QAbstractEventDispatcher* const dispatcher = QCoreApplication::eventDispatcher())
			dispatcher->wakeUp();
	}

	std::vector<Rect> QtBackend::Screens() const
	{
		std::vector<Rect> screens;
		for (QScreen const* screen : QGuiApplication::screens())
		{
			QRect const g = screen->geometry();
			screens.push_back(Rect{static_cast<SInt16>(g.top()), static_cast<SInt16>(g.left()),
								   static_cast<SInt16>(g.bottom() + 1), static_cast<SInt16>(g.right() + 1)});
		}
		return screens.empty() ? Backend::Screens() : screens;
	}
}

Windowing::Backend* WindowingOnScreenBackend(void)
{
	return &Windowing::QtBackend::Instance();
}
