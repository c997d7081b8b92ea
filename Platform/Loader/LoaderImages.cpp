/*
 * Lists the images loaded into the process through dl_iterate_phdr. Each query takes a fresh
 * snapshot in loader order, so an index keeps its meaning only while no library is loaded or
 * unloaded between calls. An image's header is the mapped address of its load segment that starts
 * at file offset 0, where the ELF header lies.
 */
#include <dlfcn.h>
#include <link.h>
#include <unistd.h>

#include <vector>

#include "LoaderImages.h"

namespace
{
	struct Image
	{
		void const* header;
		std::string name;
	};

	std::string GetProgramPath()
	{
		std::vector<char> buffer(4096);
		// readlink adds no terminating zero and truncates silently, so a length that fills the
		// buffer is treated as failure.
		ssize_t const length = readlink("/proc/self/exe", buffer.data(), buffer.size());
		return length > 0 && static_cast<std::size_t>(length) < buffer.size()
				   ? std::string(buffer.data(), static_cast<std::size_t>(length))
				   : std::string();
	}

	int AddImage(struct dl_phdr_info* info, size_t, void* data)
	{
		std::vector<Image>& images = *static_cast<std::vector<Image>*>(data);
		void const* header = nullptr;
		for (ElfW(Half) i = 0; i < info->dlpi_phnum; ++i)
		{
			ElfW(Phdr) const& segment = info->dlpi_phdr[i];
			if (segment.p_type == PT_LOAD && segment.p_offset == 0)
			{
				// dlpi_addr is the load bias; adding p_vaddr gives the address where the segment
				// is mapped.
				header = reinterpret_cast<void const*>(info->dlpi_addr + segment.p_vaddr);
				break;
			}
		}
		// The first entry reported is the main program, whose name the loader leaves empty, so its
		// path comes from /proc/self/exe.
		bool const isProgram = images.empty();
		std::string const name = info->dlpi_name == nullptr ? std::string() : std::string(info->dlpi_name);
		images.push_back(Image{header, isProgram && name.empty() ? GetProgramPath() : name});
		// Returning 0 keeps the iteration going over every image.
		return 0;
	}

	std::vector<Image> GetImages()
	{
		std::vector<Image> images;
		dl_iterate_phdr(AddImage, &images);
		return images;
	}
}

std::uint32_t LoaderGetImageCount()
{
	return static_cast<std::uint32_t>(GetImages().size());
}

void const* LoaderGetImageHeader(std::uint32_t index)
{
	std::vector<Image> const images = GetImages();
	return index < images.size() ? images[index].header : nullptr;
}

std::string LoaderGetImageName(std::uint32_t index)
{
	std::vector<Image> const images = GetImages();
	return index < images.size() ? images[index].name : std::string();
}

void const* LoaderGetHeaderOfImageContaining(void const* address)
{
	Dl_info found;
	if (address == nullptr || dladdr(address, &found) == 0)
		return nullptr;
	// dli_fbase is the base address of the object that holds the address; a null or unknown
	// address gives null.
	return found.dli_fbase;
}
