# The first call of a lazily loaded function (see cmake/LoadLazily.cmake). Its stub has
# pushed the function's number; the caller's arguments are still in their registers.
# They are kept while mq_lazy_resolve() opens the library and finds the function, then
# the call goes on to it as if the caller had called it directly.
	.text
	.globl mq_lazy_first_call
	.hidden mq_lazy_first_call
	.type mq_lazy_first_call,@function
mq_lazy_first_call:
	# The stack is 16-byte aligned here (the caller's return address and the number).
	pushq %rdi
	pushq %rsi
	pushq %rdx
	pushq %rcx
	pushq %r8
	pushq %r9
	pushq %rax          # a variadic call's count of vector registers
	subq $136, %rsp     # eight vector argument registers, and the stack aligned again
	movdqu %xmm0, 0(%rsp)
	movdqu %xmm1, 16(%rsp)
	movdqu %xmm2, 32(%rsp)
	movdqu %xmm3, 48(%rsp)
	movdqu %xmm4, 64(%rsp)
	movdqu %xmm5, 80(%rsp)
	movdqu %xmm6, 96(%rsp)
	movdqu %xmm7, 112(%rsp)
	movq 192(%rsp), %rdi
	call mq_lazy_resolve
	movq %rax, %r11
	movdqu 0(%rsp), %xmm0
	movdqu 16(%rsp), %xmm1
	movdqu 32(%rsp), %xmm2
	movdqu 48(%rsp), %xmm3
	movdqu 64(%rsp), %xmm4
	movdqu 80(%rsp), %xmm5
	movdqu 96(%rsp), %xmm6
	movdqu 112(%rsp), %xmm7
	addq $136, %rsp
	popq %rax
	popq %r9
	popq %r8
	popq %rcx
	popq %rdx
	popq %rsi
	popq %rdi
	addq $8, %rsp       # the number
	jmp *%r11

	.section .note.GNU-stack,"",@progbits
